// SPDX-License-Identifier: MIT
// The yardstick of the window's start: a bare Qt Widgets window that shows one label of Chinese
// text, built with the same flags as the program, timed from the launch to its first paint the
// same way as quorvane_render --first-paint (see there).
//
//   bare_window --first-paint

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QElapsedTimer sinceMain;

class Label : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, this, [] {
            std::printf("first paint: %.2f ms after main", sinceMain.nsecsElapsed() / 1e6);
            bool ok = false;
            const double launched = qEnvironmentVariable("QUORVANE_LAUNCHED_AT").toDouble(&ok);
            if (ok) {
                const double now =
                    std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                        .count();
                std::printf(", %.2f ms after launch", (now - launched) * 1e3);
            }
            std::printf("\n");
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    sinceMain.start();
    if (argc != 2 || std::strcmp(argv[1], "--first-paint") != 0) {
        std::fputs("usage: bare_window --first-paint\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Label label(QStringLiteral("这是生成并用顺序数据文件，作三类统计（曲线、直方、饼）图的例子"));
    label.resize(605, 446);
    label.show();
    QTimer::singleShot(5000, [] {
        std::fputs("the window was not painted within 5 s\n", stderr);
        std::_Exit(1);
    });
    return QApplication::exec();
}
