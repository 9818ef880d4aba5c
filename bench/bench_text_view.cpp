// SPDX-License-Identifier: MIT
// Typing into the text view when it holds the longest data line the program shows: 800 values at
// the ends of the single-precision range, each shown in plain decimal (about 35,600 characters).
//
// Each iteration types one digit at the end of the line and lets the view lay itself out again,
// as a keystroke does. "plain" is a bare QPlainTextEdit set up as the text view once was (wrapping
// at word boundaries or anywhere, no break points of its own); "TextView" is the program's view,
// in the same run, so the two figures stand side by side.

#include "DataFile.h"
#include "TextView.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <limits>

namespace {

QString longestDataLine()
{
    QString line = countText(MaxCount);
    for (int i = 0; i < MaxCount; ++i)
        line += u','
            + valueText(i % 2 ? -std::numeric_limits<float>::max()
                              : std::numeric_limits<float>::denorm_min());
    return line;
}

void typeAtTheEnd(benchmark::State &state, QPlainTextEdit &view)
{
    view.resize(177, 153); // the text view's size in the window
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        state.SkipWithError("the view was never shown");
    view.moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(&view, Qt::Key_5);
        QApplication::processEvents();
    }
    state.counters["characters"] = double(view.toPlainText().size());
}

void BM_TypingInALongLine_Plain(benchmark::State &state)
{
    QPlainTextEdit view;
    view.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view.setPlainText(longestDataLine());
    typeAtTheEnd(state, view);
}

void BM_TypingInALongLine_TextView(benchmark::State &state)
{
    TextView view(nullptr);
    view.showData(longestDataLine(), true);
    typeAtTheEnd(state, view);
}

} // namespace

BENCHMARK(BM_TypingInALongLine_Plain)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TypingInALongLine_TextView)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
