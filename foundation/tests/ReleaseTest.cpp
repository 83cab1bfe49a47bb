/*
 * Checks the release getters against literal values and the version banner against text built from
 * those getters. A new release number therefore has to be entered in the first test, while the
 * banner test follows the getters by itself. The two banner functions must write the same text,
 * each to its own stream and nothing to the other.
 */
#include "foundation/Release.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <string>

TEST(Release, ConstantsAndNumberForms)
{
    EXPECT_STREQ(Get_OMBREL_BRANDING(), "DravoOmbrel for ARM");
    EXPECT_STREQ(Get_OMBREL_NAME(), "DravoOmbrel");
    EXPECT_STREQ(Get_PRODUCT_GENERIC_NAME(), "DravoWorks for ARM");
    EXPECT_STREQ(Get_OWNER(), "Brevane Limited");
    EXPECT_NE(std::string(Get_COPYRIGHT()).find("Brevane Limited"), std::string::npos);
    EXPECT_STREQ(Get_SOFTWARE_RELEASE(), "2.2");
    EXPECT_EQ(Get_RELEASE_MAJOR_NUMBER(), 2);
    // The major string carries the dot, so "2." followed by the minor string "2" reads as the
    // release "2.2".
    EXPECT_STREQ(Get_RELEASE_MAJOR_STRING(), "2.");
    EXPECT_EQ(Get_RELEASE_MINOR_NUMBER(), 2);
    EXPECT_STREQ(Get_RELEASE_MINOR_STRING(), "2");
    EXPECT_EQ(Get_RELEASE_REVISION_NUMBER(), 0);
    EXPECT_STREQ(Get_RELEASE_REVISION_STRING(), "0");
    EXPECT_STREQ(Get_PLATFORM(), "ARM");
    EXPECT_EQ(Get_TARGET_PROCESSOR(), 8u);
    // Release (two parts), revision, ten-digit date with daily sequence, build number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2\\.2\\.0\\.\\d{10}\\.\\d+$"))
                    .match(QString::fromLatin1(Get_FULL_BUILD_VERSION()))
                    .hasMatch())
        << Get_FULL_BUILD_VERSION();
}

TEST(Release, VersionBannerGoesToTheChosenStream)
{
    const std::string expected = std::string("DravoWorks for ARM dravobuild - Release ") + Get_FULL_BUILD_VERSION()
                                 + "\n" + Get_COPYRIGHT() + "\n";

    // Both streams are captured, so text on the wrong one shows up. GoogleTest allows one capture
    // per stream at a time, so both are fetched before the next pair starts.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RELEASE_printVersionToStdout("dravobuild");
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, expected);
    EXPECT_EQ(err, "");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RELEASE_printVersionToStderr("dravobuild");
    err = testing::internal::GetCapturedStderr();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, expected);
    EXPECT_EQ(out, "");
}
