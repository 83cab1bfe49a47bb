#include "loader/TextProgressBar.h"

#include <cstdio>

TextProgressBar::TextProgressBar(int lineWidth) : width(lineWidth) {}

void TextProgressBar::clearLine()
{
    std::fputc('\r', stdout);
    for (int i = 0; i < width - 1; ++i)
        std::fputc(' ', stdout);
    std::fputc('\r', stdout);
}

void TextProgressBar::displayLine()
{
    if (title.isEmpty())
        return;
    const int stars = done == 0 ? 0 : int(double(done) / double(total) * barWidth);
    std::printf("\r%s [", title.toLocal8Bit().constData());
    for (int i = 0; i < stars; ++i)
        std::fputc('*', stdout);
    for (int i = stars; i < barWidth; ++i)
        std::fputc('.', stdout);
    std::fputs("] ", stdout);
    const int percent = done == 0 ? 0 : int(float(done) / float(total) * 100.0f);
    std::printf("%3d%% ", percent);
}

void TextProgressBar::progress(int doneNow, int totalNow, const char *newTitle, const char *newUnits)
{
    if (newTitle) {
        title = QString::fromLocal8Bit(newTitle);
        barWidth = width - int(title.size()) - 10;
        timer.start();
    }
    if (newUnits)
        units = QString::fromLocal8Bit(newUnits);
    if (totalNow != -1)
        total = totalNow;
    if (doneNow != -1)
        done = doneNow;
    displayLine();
    // A completion reported again after the summary (a failed verification does) has no
    // operation to summarise.
    if (total == doneNow && !title.isEmpty()) {
        clearLine();
        // The whole operation, from its title to its completion, to the nanosecond: a short
        // one is not rounded down to nothing and then rated as if it took a millisecond.
        const double ms = timer.isValid() ? elapsedMilliseconds() : 0.0;
        if (ms > 1000)
            std::printf("%s completed in %0.1f seconds", title.toLocal8Bit().constData(), ms / 1000.0);
        else
            std::printf("%s completed in %0.1f milliseconds", title.toLocal8Bit().constData(), ms);
        if (!units.isEmpty()) {
            const double seconds = (ms <= 0.0 ? 1.0 : ms) / 1000.0;
            std::printf(" (%0.1f %s/sec)", double(doneNow) / seconds, units.toLocal8Bit().constData());
        }
        std::fputc('\n', stdout);
        units.clear();
        title.clear();
    }
    std::fflush(stdout);
}

void TextProgressBar::message(const QString &text)
{
    clearLine();
    std::printf("%s\n", text.toLocal8Bit().constData());
    displayLine();
    std::fflush(stdout);
}
