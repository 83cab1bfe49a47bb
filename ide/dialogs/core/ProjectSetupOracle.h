// The initial texts of new files: the "template" elements of the installation's
// "bin/templates.xml", looked up by their "reference" attribute.
#pragma once

#include <QString>

class QXMLDocument;
class XMLNode;

class ProjectSetupOracle
{
public:
    // The text of the last "template" element (document order, any depth) whose "reference"
    // equals the key exactly and whose first child is a CDATA section; a null text when none
    // matches or the file cannot be read. The file is read on the first call that finds the
    // document empty, so a missing file is tried again on the next call.
    static QString fileTemplateText(const QString &reference);
    static void findTemplate(const XMLNode *node, const QByteArray &reference, QString &result);

    // The file read instead of "<root>/bin/templates.xml" (tests); an empty text restores the
    // installation's. Forgets the document read so far.
    static void setTemplatesFile(const QString &path);
    static QString templatesFile();
};
