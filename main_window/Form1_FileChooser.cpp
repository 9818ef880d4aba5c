// The file chooser's handlers: drive, directory, pattern and file name, and the path fn
// composed from them.

#include "Form1.h"

#include <QDir>
#include <QFileInfo>

QString composeDataPath(const QString &directory, const QString &name)
{
    QString path = directory;
    if (path.endsWith(QDir::separator()) || path.endsWith(u'/'))
        path.chop(1);
    return path + u'/' + name;
}

void Form1::Drive1_Change()
{
    Dir1->setPath(Drive1->drive());
}

void Form1::Dir1_Change()
{
    File1->setPath(Dir1->path());
}

void Form1::Combo1_Click()
{
    File1->setPattern(Combo1->currentText());
}

void Form1::File1_Click(const QString &name)
{
    // Setting the same text raises no change, yet the file may be the one of that name in
    // another directory: fn is composed again either way, or the old file would be used.
    if (Text1->text() == name)
        m_state.fn = composeDataPath(Dir1->path(), name);
    else
        Text1->setText(name);
}

void Form1::Text1_Change()
{
    m_state.fn = composeDataPath(Dir1->path(), Text1->text());
}

void Form1::openDataFile(const QString &path)
{
    const QFileInfo file(path);
    if (file.isDir()) {
        // A folder names no file: the chooser opens it and fn stays as it is.
        Drive1->showDriveOf(file.absoluteFilePath());
        Dir1->setPath(file.absoluteFilePath());
        return;
    }
    const QString directory = file.absolutePath();
    Drive1->showDriveOf(directory);
    Dir1->setPath(directory); // Dir1_Change points File1 at it
    File1_Click(file.fileName());
    const QList<QListWidgetItem *> shown = File1->findItems(file.fileName(), Qt::MatchExactly);
    if (!shown.isEmpty())
        File1->setCurrentItem(shown.constFirst());
}
