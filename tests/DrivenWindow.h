// SPDX-License-Identifier: MIT
#pragma once

// The window as the tests drive it: found by its controls' names, clicked and typed into as a
// person would, and the drawing surface compared with what printing some lines would show.

#include "DirList.h"
#include "Form1.h"
#include "TextView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The window, found by its controls' names.
class DrivenWindow
{
public:
    explicit DrivenWindow(const QString &directory)
    {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the window was never shown");
        dir1->setPath(directory);
    }

    // Types a file name into Text1, as the user makes up a new name.
    void name(const QString &fileName)
    {
        text1->clear();
        QTest::keyClicks(text1, fileName);
    }

    void click(const char *button) { click(QString::fromLatin1(button)); }
    void click(const QString &button)
    {
        auto *control = form.findChild<QPushButton *>(button);
        if (!control)
            qFatal("no button %s", qPrintable(button));
        QTest::mouseClick(control, Qt::LeftButton);
    }

    // Enter in the text view, which writes it back when a file is named.
    void enter() { QTest::keyClick(text2, Qt::Key_Return); }
    // What the text view shows, as the student reads and copies it, with bare line feeds.
    QString shown() const { return text2->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

    // The surface as it would look had `lines` been printed one under the other on a clear
    // surface in the window's font.
    QImage printed(const QStringList &lines)
    {
        ImageSurface expected([] { return QSizeF(); });
        // Made as the window makes its own, from its size in logical pixels: at a fractional
        // ratio the image's size in logical pixels is no whole number.
        expected.ensureSize(form.size(), form.surface().devicePixelRatio());
        // Wrapped at the window's width, not the image's (wider by a fraction of a pixel at a
        // fractional ratio), and kept above the controls, as the window has its messages.
        expected.setMessageArea(form.width() * ImageSurface::TwipsPerPixel,
                                text1->y() * ImageSurface::TwipsPerPixel);
        expected.setFont(form.font());
        for (const QString &line : lines)
            expected.printText(line);
        return expected.image();
    }

    bool surfaceShows(Rgb colour)
    {
        const QImage &image = form.surface().image();
        const QRgb wanted = qRgb(colour.red, colour.green, colour.blue);
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (wanted & 0xFFFFFF))
                    return true;
        }
        return false;
    }

    Form1 form;
    QLineEdit *const text1 = form.findChild<QLineEdit *>(QStringLiteral("Text1"));
    TextView *const text2 = form.findChild<TextView *>(QStringLiteral("Text2"));
    DirList *const dir1 = form.findChild<DirList *>(QStringLiteral("Dir1"));
};
