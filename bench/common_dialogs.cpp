// The common dialogs' long paths:
// - the font chooser's fixed-pitch family list (QFontInfo of every installed family), beside
//   fontconfig's own answer, `fc-list :spacing=mono family`, timed as a whole process (target
//   under 200 ms);
// - the print preview of a help page of about 200 printed pages: laid out and its first page
//   painted (target under 1 s to the first page), and the same page printed whole to PDF and
//   read back by pdfinfo.
#include "ide/dialogs/FontDialog.h"
#include "ide/dialogs/PrintPreviewDialog.h"
#include "ide/help/HelpView.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void BM_FixedPitchFamilies(benchmark::State &state)
{
    int kept = 0;
    for (auto _ : state) {
        kept = 0;
        for (const QString &family : QFontDatabase::families())
            kept += FontDialog::isFixedPitchFamily(family);
    }
    state.counters["families"] = double(QFontDatabase::families().size());
    state.counters["fixed"] = kept;
}
BENCHMARK(BM_FixedPitchFamilies)->Unit(benchmark::kMillisecond);

void BM_FontDialogFixedPitch(benchmark::State &state)
{
    for (auto _ : state) {
        FontDialog dialog(true);
        benchmark::DoNotOptimize(dialog.familyNames().size());
    }
}
BENCHMARK(BM_FontDialogFixedPitch)->Unit(benchmark::kMillisecond);

void BM_FcListMonoProcess(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("fc-list"), {QStringLiteral(":spacing=mono"), QStringLiteral("family")});
        if (!p.waitForFinished(10000)) {
            state.SkipWithError("fc-list did not run");
            return;
        }
    }
}
BENCHMARK(BM_FcListMonoProcess)->Unit(benchmark::kMillisecond);

QString longPage()
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < 9000; ++i)
        html += QStringLiteral("<p>Paragraph %1: the startup code sets up the stack and calls main; printf writes to "
                               "the debug terminal through the target library.</p>").arg(i);
    return html + QStringLiteral("</body></html>");
}

void BM_PrintPreviewFirstPage(benchmark::State &state)
{
    HelpView view;
    view.setContent(longPage());
    int pages = 0;
    for (auto _ : state) {
        PrintPreviewDialog preview(&view, PageSizes::PageSetup());
        preview.resize(500, 640);
        pages = preview.pageCount();
        benchmark::DoNotOptimize(preview.previewWidget()->grab().size());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintPreviewFirstPage)->Unit(benchmark::kMillisecond);

void BM_PrintToPdfAndPdfinfo(benchmark::State &state)
{
    HelpView view;
    view.setContent(longPage());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    int pages = 0;
    for (auto _ : state) {
        pages = printToPdfWithSetup(view, PageSizes::PageSetup(), path);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        info.waitForFinished(10000);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintToPdfAndPdfinfo)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
