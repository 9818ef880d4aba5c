// SPDX-License-Identifier: MIT
// The data file reader and writer: fields, counts, number text, the count dialog's number,
// and the same reading again on a desktop whose decimal point is a comma.

#include "DataFile.h"
#include "FormState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Registers these types with Qt's meta-type system so QTest::addColumn and QFETCH can carry them
// in data tables. A column of an undeclared type does not compile.
Q_DECLARE_METATYPE(ReadStatus)
Q_DECLARE_METATYPE(DataFileFault::Kind)
Q_DECLARE_METATYPE(std::function<QByteArray()>)
Q_DECLARE_METATYPE(std::optional<double>)

using MakeText = std::function<QString()>;
// Rows carry a function rather than finished text so that the text is built when the row runs,
// under whatever locale is in force at that moment.
Q_DECLARE_METATYPE(MakeText)

namespace {

// Gives an empty array when the file cannot be opened, so a comparison against expected bytes
// fails instead of the test stopping.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A count followed by `values` numbers 1, 2, 3, ..., one a line, CR LF after each.
QByteArray countedFile(const QByteArray &count, int values)
{
    // Example: countedFile("12.5", 3) gives "12.5\r\n1\r\n2\r\n3\r\n". The count text and the
    // number of values are independent, so a row can claim more or fewer values than it holds.
    QByteArray bytes = count + "\r\n";
    for (int i = 1; i <= values; ++i)
        bytes += QByteArray::number(i) + "\r\n";
    return bytes;
}

// Builds the expected values to match countedFile: oneTo(3) is {1, 2, 3}, and a last of 0 or below
// gives an empty list.
QList<float> oneTo(int last)
{
    QList<float> values;
    for (int i = 1; i <= last; ++i)
        values.append(float(i));
    return values;
}

// Where a German locale was built when the system has none installed; it lives as long as
// the test program.
QString builtLocaleDirectory()
{
    // Both statics outlive every call, so a successful build happens once per process. A failed
    // attempt leaves built false, so a later call tries again. The directory is removed when the
    // program's statics are destroyed.
    static QTemporaryDir directory;
    static bool built = false;
    if (!built && directory.isValid()) {
        // findExecutable searches PATH; an empty result means localedef is not installed, and the
        // German runs then fail their QVERIFY2.
        const QString localedef = QStandardPaths::findExecutable(u"localedef"_s);
        if (localedef.isEmpty())
            return {};
        QProcess process;
        // Builds from the de_DE source with the UTF-8 charmap into a subdirectory named
        // de_DE.UTF-8. That is the name setlocale looks up under LOCPATH, so the two names must
        // match.
        process.start(localedef,
                      {u"-i"_s, u"de_DE"_s, u"-f"_s, u"UTF-8"_s, directory.filePath(u"de_DE.UTF-8"_s)});
        // localedef warns about some locale sources and still writes a usable locale.
        if (!process.waitForFinished(60000))
            return {};
        // LC_NUMERIC is the category holding the decimal point, the one part of the locale these
        // tests depend on. Its presence is taken as success.
        built = QFileInfo(directory.filePath(u"de_DE.UTF-8/LC_NUMERIC"_s)).exists();
    }
    // Returns the parent directory, because LOCPATH must name the directory that contains
    // de_DE.UTF-8, not the locale itself.
    return built ? directory.path() : QString();
}

// Switches the C library and Qt to German, whose decimal point is a comma. When the system
// has no German locale installed, one is built into a temporary directory and found through
// LOCPATH. The caller restores with leaveGermanLocale().
bool enterGermanLocale()
{
    // Qt's default is switched before the C library is tried, so it has changed even when this
    // returns false. The callers' scope guards reset it in either case.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // An installed locale is preferred; LOCPATH is then left unset.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return true;
    const QString built = builtLocaleDirectory();
    if (built.isEmpty())
        return false;
    // LOCPATH has to be in the environment before the second setlocale, because the C library
    // consults it when it loads a locale by name.
    qputenv("LOCPATH", built.toLocal8Bit());
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// Bytes this process has read through read() and its kin so far, as the kernel counts them.
qint64 bytesReadSoFar()
{
    // /proc/self/io exists only on Linux kernels that keep per-process I/O accounting. Returning
    // -1 lets the caller skip rather than fail.
    QFile io(u"/proc/self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Example: the line "rchar: 12345" gives " 12345" after mid(6), and 12345 once trimmed. The
    // total includes this very read of /proc, so callers must allow some slack.
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// The saved name must be a copy taken before the switch (see the callers). LOCPATH is removed so a
// later setlocale finds only installed locales. Qt is reset to the C locale whatever it was before
// entering.
void leaveGermanLocale(const QByteArray &savedCLocale)
{
    std::setlocale(LC_ALL, savedCLocale.constData());
    qunsetenv("LOCPATH");
    QLocale::setDefault(QLocale::c());
}

} // namespace

// A Qt Test object. Each private slot is one test, run in declaration order, and a slot with a
// matching _data slot runs once per row of that table. Fixtures for every test are written into
// the one temporary directory owned by the object.
class TestDataFiles : public QObject
{
    Q_OBJECT

private:
    // Each call takes the next number from the counter, so no row overwrites another's file, and a
    // path taken earlier still holds its bytes. Example: the first call writes fixture1.DAT. A
    // short write aborts the whole run, because every later check would read the wrong bytes.
    QString writeFixture(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(u"fixture%1.DAT"_s.arg(++m_fixtures));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture %s", qPrintable(path));
        return path;
    }

    // The body of the reading table, shared by the plain run and the German one.
    void checkReading()
    {
        // QFETCH reads from the current row of the table that belongs to the calling slot. That
        // lets reading and its German twin share this body over the same rows.
        QFETCH(QByteArray, bytes);
        QFETCH(ReadStatus, status);
        QFETCH(std::optional<double>, count);
        QFETCH(QList<float>, values);

        // readDataFile gets its own fixture file per row.
        const DataFileContent content = readDataFile(writeFixture(bytes));
        QCOMPARE(content.status, status);
        QCOMPARE(content.count, count);
        // The stored values are copied into a QList<float> to match the table's column type. Float
        // comparison is exact, so expected fractions are written as float literals, such as 0.1f.
        QCOMPARE(QList<float>(content.values.begin(), content.values.end()), values);
    }

    // make() runs only here, so the text is produced under the locale the calling slot has set.
    void checkNumberText()
    {
        QFETCH(MakeText, make);
        QFETCH(QString, expected);
        QCOMPARE(make(), expected);
    }

    // Valid from construction until the test object is destroyed, which removes it with every
    // fixture inside.
    QTemporaryDir m_dir;
    // Only ever increases, which is what keeps fixture names unique.
    int m_fixtures = 0;

private slots:
    // Runs before every other slot. If the temporary directory could not be made, every fixture
    // write would hit qFatal, so this fails early with a clearer message.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The count column is an optional: an empty one means the count field itself could not be read
    // as a number. The values column holds what was read before any failure.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ReadStatus>("status");
        QTest::addColumn<std::optional<double>>("count");
        QTest::addColumn<QList<float>>("values");

        using Count = std::optional<double>;
        // The expected values shared by every row in which only the layout of 3,10,20,30 differs.
        const QList<float> tenTwentyThirty{10, 20, 30};

        // The two shapes the program writes, and the line ends other editors write.
        QTest::newRow("one line, as the text view writes it")
            << QByteArray("3,10,20,30\r\n") << ReadStatus::Ok << Count(3) << tenTwentyThirty;
        // The same values with CR LF after each field instead of commas.
        QTest::newRow("one per line, as the generator writes it")
            << QByteArray("3\r\n10\r\n20\r\n30\r\n") << ReadStatus::Ok << Count(3) << tenTwentyThirty;
        // Each of LF, CR and CR LF is a line end on its own, and so is a field separator.
        QTest::newRow("lone LF line ends")
            << QByteArray("3\n10\n20\n30\n") << ReadStatus::Ok << Count(3) << tenTwentyThirty;
        QTest::newRow("lone CR line ends")
            << QByteArray("3\r10\r20\r30\r") << ReadStatus::Ok << Count(3) << tenTwentyThirty;
        QTest::newRow("no line end after the last value")
            << QByteArray("3,10,20,30") << ReadStatus::Ok << Count(3) << tenTwentyThirty;
        QTest::newRow("commas and line ends mixed")
            << QByteArray("3,10\r\n20\n30") << ReadStatus::Ok << Count(3) << tenTwentyThirty;
        // Blanks around a field are trimmed before the number is read.
        QTest::newRow("spaces and tabs around fields")
            << QByteArray(" 3 ,\t10\t, 20 ,30 \r\n") << ReadStatus::Ok << Count(3) << tenTwentyThirty;
        QTest::newRow("UTF-8 byte order mark before the count")
            << QByteArray("\xEF\xBB\xBF"
                          "3,10,20,30\r\n")
            << ReadStatus::Ok << Count(3) << tenTwentyThirty;
        {
            // The first read of the file ends between the CR and the LF of one line end,
            // which must still be one line end, not an empty field. Values padded with spaces
            // (each field well under the longest a number may be) bring the CR of the 799th
            // value to the last byte of the first 64 KiB.
            QByteArray bytes = "800\r\n";
            // The loop's increment appends a 1 to the expected values for each padded line.
            QList<float> values;
            for (int i = 1; i <= 798; ++i, values.append(1))
                bytes += QByteArray(78, ' ') + "1\r\n";
            // Worked numbers: "800\r\n" is 5 bytes and each padded line is 78 + 3 = 81 bytes, so
            // 798 lines end at 5 + 64638 = 64643. After 891 spaces the 7 falls at offset 65534 and
            // its CR at 65535, the last byte of the first 64 KiB.
            bytes += QByteArray(891, ' ') + "7\r\n8\r\n";
            values << 7 << 8;
            // Q_ASSERT is active in debug builds only. It guards the arithmetic above should the
            // padding be changed.
            Q_ASSERT(bytes.lastIndexOf("7\r") + 1 == 65535);
            QTest::newRow("CR LF split between two reads") << bytes << ReadStatus::Ok << Count(800) << values;
        }

        // How many values a count reads.
        QTest::newRow("surplus values are ignored")
            << QByteArray("2,5,6,7,not a number\r\n") << ReadStatus::Ok << Count(2) << QList<float>{5, 6};
        // 800 is the largest count accepted, and the whole file is read.
        QTest::newRow("800 values are read whole")
            << countedFile("800", 800) << ReadStatus::Ok << Count(800) << oneTo(800);
        // The count is still reported, but no value is read once it is above 800.
        QTest::newRow("801 is refused before any value")
            << countedFile("801", 801) << ReadStatus::TooMany << Count(801) << QList<float>{};
        // The limit is checked on the count as a double, before any rounding: 800.5 is refused
        // although its whole part is 800.
        QTest::newRow("800.5 is above 800 too")
            << countedFile("800.5", 801) << ReadStatus::TooMany << Count(800.5) << QList<float>{};
        // A fractional count reads its whole part in values: 12.5 reads 12, and the 13th value in
        // the file is left over.
        QTest::newRow("count 12.5 reads 12 values")
            << countedFile("12.5", 13) << ReadStatus::Ok << Count(12.5) << oneTo(12);
        QTest::newRow("count 0 reads none")
            << QByteArray("0\r\n5\r\n") << ReadStatus::Ok << Count(0) << QList<float>{};
        QTest::newRow("count 0.5 reads none")
            << QByteArray("0.5,5\r\n") << ReadStatus::Ok << Count(0.5) << QList<float>{};
        // A negative count is not a failure; it simply asks for no values.
        QTest::newRow("negative count reads none")
            << QByteArray("-3,1,2,3\r\n") << ReadStatus::Ok << Count(-3) << QList<float>{};

        // Field rules.
        QTest::newRow("empty field between commas reads 0")
            << QByteArray("3,10,,30\r\n") << ReadStatus::Ok << Count(3) << QList<float>{10, 0, 30};
        // A field holding only spaces and tabs is treated like an empty one.
        QTest::newRow("field of blanks reads 0")
            << QByteArray("2, \t,7\r\n") << ReadStatus::Ok << Count(2) << QList<float>{0, 7};
        QTest::newRow("comma before the end of the file is an empty last field")
            << QByteArray("3,10,20,") << ReadStatus::Ok << Count(3) << QList<float>{10, 20, 0};
        // An empty count field reads as 0 and therefore asks for no values.
        QTest::newRow("empty count field reads 0")
            << QByteArray(",5\r\n") << ReadStatus::Ok << Count(0) << QList<float>{};
        // A comma always separates fields, even in the German run, where the C library's decimal
        // point is a comma.
        QTest::newRow("12,5 is two fields")
            << QByteArray("3\r\n12,5\r\n7\r\n") << ReadStatus::Ok << Count(3) << QList<float>{12, 5, 7};
        QTest::newRow("decimals, exponents and signs")
            << QByteArray("5,.5,5.,1e3,-2.25,+7\r\n") << ReadStatus::Ok << Count(5)
            << QList<float>{0.5f, 5, 1000, -2.25f, 7};
        // The value is parsed and then narrowed to float, so it equals 0.1f and not the double
        // 0.1.
        QTest::newRow("a value is rounded to single precision")
            << QByteArray("1,0.1\r\n") << ReadStatus::Ok << Count(1) << QList<float>{0.1f};

        // Failures: what was read before the failure is kept.
        QTest::newRow("non-number value")
            << QByteArray("3,10,abc,30\r\n") << ReadStatus::Malformed << Count(3) << QList<float>{10};
        QTest::newRow("number followed by text")
            << QByteArray("2,10,20x\r\n") << ReadStatus::Malformed << Count(2) << QList<float>{10};
        // Blanks are trimmed only at the ends of a field, so "1 2" is a single field that is not a
        // number.
        QTest::newRow("two numbers apart by a space are no number")
            << QByteArray("2,1 2,3\r\n") << ReadStatus::Malformed << Count(2) << QList<float>{};
        // When the count does not parse, the count column stays empty and no values are read.
        QTest::newRow("non-number count")
            << QByteArray("abc,1,2\r\n") << ReadStatus::Malformed << Count() << QList<float>{};
        QTest::newRow("hexadecimal is no number")
            << QByteArray("2,0x10,1\r\n") << ReadStatus::Malformed << Count(2) << QList<float>{};
        QTest::newRow("inf is no number")
            << QByteArray("2,1,inf\r\n") << ReadStatus::Malformed << Count(2) << QList<float>{1};
        QTest::newRow("nan is no number")
            << QByteArray("nan,1\r\n") << ReadStatus::Malformed << Count() << QList<float>{};
        QTest::newRow("quotes are no part of number text")
            << QByteArray("1,\"12,5\"\r\n") << ReadStatus::Malformed << Count(1) << QList<float>{};
        // 1e39 is finite as a double but above the largest float, so it is refused rather than
        // stored as infinity.
        QTest::newRow("value beyond single precision")
            << QByteArray("2,1,1e39\r\n") << ReadStatus::Malformed << Count(2) << QList<float>{1};
        // 1e309 overflows a double, so the count is refused and left empty.
        QTest::newRow("count beyond double range")
            << QByteArray("1e309,1\r\n") << ReadStatus::Malformed << Count() << QList<float>{};
        // Running out of file before the count is reached fails, but the 10 and 20 already read
        // are kept.
        QTest::newRow("file ends before the count's worth of values")
            << QByteArray("3,10,20\r\n") << ReadStatus::Malformed << Count(3) << QList<float>{10, 20};
        QTest::newRow("empty file") << QByteArray() << ReadStatus::Malformed << Count() << QList<float>{};
        // A file holding only the byte order mark counts as empty.
        QTest::newRow("byte order mark alone")
            << QByteArray("\xEF\xBB\xBF") << ReadStatus::Malformed << Count() << QList<float>{};
        QTest::newRow("byte order mark inside the file is no blank")
            << QByteArray("2,\xEF\xBB\xBF"
                          "1,2\r\n")
            << ReadStatus::Malformed << Count(2) << QList<float>{};
    }

    // The plain run, under whatever locale the test program started in.
    void reading() { checkReading(); }

    // The German run uses the very same rows and expected values: reading must not depend on the
    // locale's decimal point.
    void reading_under_a_comma_decimal_locale_data() { reading_data(); }

    void reading_under_a_comma_decimal_locale()
    {
        // Copies the current locale's name now, because the string setlocale returns may be
        // overwritten by the next setlocale call.
        const QByteArray savedCLocale = std::setlocale(LC_ALL, nullptr);
        // The guard restores the locales when the slot returns, including the early return a
        // failing QVERIFY2 or QCOMPARE makes.
        const auto restore = qScopeGuard([&] { leaveGermanLocale(savedCLocale); });
        QVERIFY2(enterGermanLocale(), "no German locale, and localedef could not build one");
        // Confirms that both the C library and Qt now use a comma, so this run really tests
        // something the plain one does not.
        QCOMPARE(std::localeconv()->decimal_point, ",");
        QCOMPARE(QLocale().decimalPoint(), u","_s);
        checkReading();
    }

    // The text view's reading: every field as the file spells it, and the first fault with its
    // place. Whatever the view shows, the count and the values are those a chart reads.
    void reading_for_the_text_view_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<DataFileFault::Kind>("fault");
        // The fault column holds the kind, and the three columns after it describe where the fault
        // is.
        QTest::addColumn<int>("field");    // where the fault is: 1 for the count
        QTest::addColumn<QString>("text"); // the field it quotes, or the count's text
        QTest::addColumn<int>("values");   // how many values follow the count, for a count fault

        using F = DataFileFault;
        // A row without a fault: the text can be written back whole, and field, text and values
        // are zero or empty.
        const auto valid = [](const char *name, const QByteArray &bytes, const QStringList &fields) {
            QTest::newRow(name) << bytes << fields << true << F::None << 0 << QString() << 0;
        };
        // Spelled as the file spells them, whatever single precision makes of them.
        valid("numbers beyond single precision keep their spelling",
              "4,299792458,1234567.89,3.14159265358979,6.02214076e23\r\n",
              {u"4"_s, u"299792458"_s, u"1234567.89"_s, u"3.14159265358979"_s, u"6.02214076e23"_s});
        valid("a count as typed", "3.0,+1,.5,1E3\r\n", {u"3.0"_s, u"+1"_s, u".5"_s, u"1E3"_s});
        valid("byte order mark, line ends and blanks are no part of a field",
              "\xEF\xBB\xBF 3 ,\t10\t\r\n 20 \r30\n", {u"3"_s, u"10"_s, u"20"_s, u"30"_s});
        valid("empty fields stay empty", "3,10,,\r\n", {u"3"_s, u"10"_s, QString(), QString()});
        valid("blank lines at the end are line ends", "3\r\n1\r\n2\r\n3\r\n\r\n \t\n\r",
              {u"3"_s, u"1"_s, u"2"_s, u"3"_s});
        valid("a blank line the count reads is an empty value", "3\r\n1\r\n2\r\n\r\n",
              {u"3"_s, u"1"_s, u"2"_s, QString()});
        valid("count 0 alone", "0\r\n", {u"0"_s});

        // Faults, each at its place.
        QTest::newRow("a word in the middle")
            << QByteArray("5,12,13,\xE6\xB8\xA9\xE5\xBA\xA6,14,15\r\n")
            << QStringList{u"5"_s, u"12"_s, u"13"_s, u"温度"_s, u"14"_s, u"15"_s} << true << F::NotANumber
            << 4 << u"温度"_s << 0;
        QTest::newRow("a count that is no number")
            << QByteArray("many,10\r\n") << QStringList{u"many"_s, u"10"_s} << true << F::NotANumber << 1
            << u"many"_s << 0;
        // A full-width comma is not a separator, so the line stays one field, and the fault gets
        // its own kind rather than NotANumber.
        QTest::newRow("full-width commas make one field")
            << QByteArray("3\xEF\xBC\x8C"
                          "1\r\n")
            << QStringList{u"3，1"_s} << true << F::FullWidthComma << 1 << u"3，1"_s << 0;
        QTest::newRow("a value beyond single precision")
            << QByteArray("2,1e39,5\r\n") << QStringList{u"2"_s, u"1e39"_s, u"5"_s} << true << F::OutOfRange
            << 2 << u"1e39"_s << 0;
        QTest::newRow("a count beyond double range") << QByteArray("1e309\r\n") << QStringList{u"1e309"_s}
                                                     << true << F::OutOfRange << 1 << u"1e309"_s << 0;
        // MoreValues has no single place, so field is 0. The text is the count's own text, and
        // values is 6: how many values follow the count of 5.
        QTest::newRow("more values than the count")
            << QByteArray("5,1,2,3,4,5,60\r\n")
            << QStringList{u"5"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"60"_s} << true << F::MoreValues
            << 0 << u"5"_s << 6;
        // Values beyond the count are never parsed. The x therefore makes the surplus 3 values,
        // not a NotANumber fault.
        QTest::newRow("a surplus that is no number is still surplus")
            << QByteArray("2,5,6,x\r\n") << QStringList{u"2"_s, u"5"_s, u"6"_s, u"x"_s} << true
            << F::MoreValues << 0 << u"2"_s << 3;
        QTest::newRow("fewer values than the count")
            << QByteArray("5\r\n1\r\n2\r\n") << QStringList{u"5"_s, u"1"_s, u"2"_s} << true << F::FewerValues
            << 0 << u"5"_s << 2;
        // A blank first line is kept as an empty first field, and the fault names field 1.
        QTest::newRow("a blank first line")
            << QByteArray("\r\n3,1,2,3\r\n") << QStringList{QString(), u"3"_s, u"1"_s, u"2"_s, u"3"_s} << true
            << F::BlankFirstLine << 1 << QString() << 0;
        QTest::newRow("a first line of blanks") << QByteArray(" \t ") << QStringList{QString()} << true
                                                << F::BlankFirstLine << 1 << QString() << 0;
        // An empty count followed by a comma has its own kind, distinct from a blank first line.
        QTest::newRow("an empty count before a comma")
            << QByteArray(",5\r\n") << QStringList{QString(), u"5"_s} << true << F::EmptyCount << 1
            << QString() << 0;
        // An empty file shows no fields. For None and Empty, the test body does not compare field,
        // text or values.
        QTest::newRow("an empty file")
            << QByteArray() << QStringList() << true << F::Empty << 0 << QString() << 0;
        QTest::newRow("a byte order mark alone")
            << QByteArray("\xEF\xBB\xBF") << QStringList() << true << F::Empty << 0 << QString() << 0;
        // The view shows nothing and reports no fault of its own. The refusal appears only as the
        // TooMany status, which the test body checks against the chart's reading.
        QTest::newRow("a count above 800 shows nothing")
            << QByteArray("801\r\n1\r\n") << QStringList() << true << F::None << 0 << QString() << 0;

        // What the view cannot give back as the file has it.
        QTest::newRow("bytes that are no UTF-8")
            << QByteArray("2,1,\xFF\r\n") << QStringList{u"2"_s, u"1"_s, u"\uFFFD"_s} << false
            << F::NotANumber << 3 << u"\uFFFD"_s << 0;
        // Only the first byte order mark is stripped. The second stays as U+FEFF at the front of
        // the field, so the field is not a number, and a second reading would strip it, so whole
        // is false.
        QTest::newRow("a second byte order mark would be skipped when read again")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                          "0\r\n")
            << QStringList{u"\uFEFF0"_s} << false << F::NotANumber << 1 << u"\uFEFF0"_s << 0;
        // A field longer than a number may be is neither shown nor quoted: the fields stop before
        // it, and the fault names field 3 with empty text.
        QTest::newRow("a value too long for a number")
            << "2\r\n7\r\n" + QByteArray(2000, '9') << QStringList{u"2"_s, u"7"_s} << false << F::TooLong << 3
            << QString() << 0;
        QTest::newRow("a count too long for a number")
            << QByteArray(2000, '7') << QStringList() << false << F::TooLong << 1 << QString() << 0;
        // The expected fields are the count "1" followed by "5"s, up to MaxShownFields fields. The
        // file holds 2001 fields, and the fault names the first one not shown.
        QStringList manyFields{u"1"_s};
        while (manyFields.size() < MaxShownFields)
            manyFields.append(u"5"_s);
        QTest::newRow("more fields than the view shows")
            << "1" + QByteArray(",5").repeated(2000) << manyFields << false << F::TooManyFields
            << MaxShownFields + 1 << QString() << 0;
        // 800 valid values of 100 digits each: the view stops at its size, the charts read them all.
        const QByteArray longOne = QByteArray(99, '0') + '1';
        QStringList longFields{u"800"_s};
        // Counts how many 100-byte fields fit beside the 3 bytes of "800" within MaxShownBytes,
        // line ends not counted. The loop adds a field only while the bytes of all long fields,
        // including the one being added, stay within MaxShownBytes - 3.
        while ((longFields.size() - 1) * longOne.size() + longOne.size() <= MaxShownBytes - 3)
            longFields.append(QString::fromLatin1(longOne));
        QTest::newRow("more text than the view shows")
            << "800\r\n" + (longOne + "\r\n").repeated(800) << longFields << false << F::TooManyFields
            << int(longFields.size()) + 1 << QString() << 0;
    }

    // Runs once per row of the text view table.
    void reading_for_the_text_view()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, fields);
        QFETCH(bool, whole);
        QFETCH(DataFileFault::Kind, fault);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(int, values);

        // One fixture is read twice, once by each reader, so both see the same bytes.
        const QString path = writeFixture(bytes);
        const DataFileText file = readDataFileText(path);
        QCOMPARE(file.fields(), fields);
        QCOMPARE(file.whole, whole);
        QCOMPARE(file.fault.kind, fault);
        // Only faults that have a place carry a field number, text and values count.
        if (fault != DataFileFault::None && fault != DataFileFault::Empty) {
            QCOMPARE(file.fault.field, field);
            QCOMPARE(file.fault.text, text);
            QCOMPARE(file.fault.values, values);
        }
        // Whatever the view shows or cuts short, the content it carries must equal what the chart
        // reader gets from the same file.
        const DataFileContent chart = readDataFile(path);
        QCOMPARE(file.content.status, chart.status);
        QCOMPARE(file.content.count, chart.count);
        QCOMPARE(file.content.values, chart.values);
    }

    // The reader as the lesson calls it: the count, then one value at a time, each field given
    // back as the file spells it, and no value beyond the count's.
    void reading_one_field_at_a_time_data()
    {
        // The columns after bytes are expected results: the count, the number of values it asks
        // for, the text of each field read, the values, and the final status.
        QTest::addColumn<QByteArray>("bytes"); // a null array: the file is missing
        QTest::addColumn<std::optional<double>>("count");
        QTest::addColumn<int>("valueCount");
        QTest::addColumn<QStringList>("fields"); // fieldText() after each field read
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<ReadStatus>("status"); // once the count's values are read

        // Field text is trimmed but otherwise spelled as in the file: "2e1" stays "2e1" while its
        // value is 20. The trailing 99 lies beyond the count and is never read.
        QTest::newRow("spelled as in the file")
            << QByteArray("3\r\n 10 \r\n2e1\r\n-30.50\r\n99\r\n") << std::optional<double>(3) << 3
            << QStringList{u"3"_s, u"10"_s, u"2e1"_s, u"-30.50"_s} << QList<float>{10, 20, -30.5f}
            << ReadStatus::Ok;
        // A count of 2.5 asks for 2 values, so the 9 is left unread.
        QTest::newRow("fractional count")
            << QByteArray("2.5,7,8,9") << std::optional<double>(2.5) << 2
            << QStringList{u"2.5"_s, u"7"_s, u"8"_s} << QList<float>{7, 8} << ReadStatus::Ok;
        // Only the count's text is seen, and no value is asked for.
        QTest::newRow("count 0 asks for no value")
            << QByteArray("0\r\n5\r\n") << std::optional<double>(0) << 0 << QStringList{u"0"_s}
            << QList<float>{} << ReadStatus::Ok;
        // The failed value gives no field text, so seen stops at "1".
        QTest::newRow("a value that is no number stops the values")
            << QByteArray("3,1,x,3") << std::optional<double>(3) << 3 << QStringList{u"3"_s, u"1"_s}
            << QList<float>{1} << ReadStatus::Malformed;
        QTest::newRow("the file ends early")
            << QByteArray("3,1") << std::optional<double>(3) << 3 << QStringList{u"3"_s, u"1"_s}
            << QList<float>{1} << ReadStatus::Malformed;
        // A count above 800 is not returned at all: readCount gives nothing, and the status
        // becomes TooMany.
        QTest::newRow("a count above 800 asks for none")
            << QByteArray("801,1,2") << std::optional<double>() << 0 << QStringList{} << QList<float>{}
            << ReadStatus::TooMany;
        QTest::newRow("a count that is no number")
            << QByteArray("many,1") << std::optional<double>() << 0 << QStringList{} << QList<float>{}
            << ReadStatus::Malformed;
        // A null byte array stands for a file that does not exist.
        QTest::newRow("missing file") << QByteArray() << std::optional<double>() << 0 << QStringList{}
                                      << QList<float>{} << ReadStatus::Missing;
    }

    void reading_one_field_at_a_time()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<double>, count);
        QFETCH(int, valueCount);
        QFETCH(QStringList, fields);
        QFETCH(QList<float>, values);
        QFETCH(ReadStatus, status);

        // A null array selects a path in m_dir that is never written, so the reader meets a
        // missing file.
        DataFileReader in(bytes.isNull() ? m_dir.filePath(u"no such file.DAT"_s) : writeFixture(bytes));
        QStringList seen;
        QCOMPARE(in.readCount(), count);
        // fieldText is taken only after a count was returned, so failed counts contribute no text.
        if (count)
            seen << in.fieldText();
        QCOMPARE(in.valueCount(), valueCount);
        QList<float> read;
        // The bound is valueCount, as a caller would use it, and the loop stops at the first value
        // the reader refuses.
        for (int i = 1; i <= in.valueCount(); ++i) {
            const std::optional<float> value = in.readValue();
            if (!value)
                break;
            read << *value;
            seen << in.fieldText();
        }
        QCOMPARE(read, values);
        QCOMPARE(seen, fields);
        QCOMPARE(in.status(), status);
        // Once the count's values are read, or after a fault, readValue gives nothing.
        QVERIFY(!in.readValue()); // nothing beyond the count's values, and nothing after a fault
        // A second readCount also gives nothing, and the next check shows that neither extra call
        // changes the status.
        QVERIFY(!in.readCount()); // the count is read once
        QCOMPARE(in.status(), status);
    }

    // A reader left before the last value still gives the view every field, and every value
    // the count asks for; the file is closed.
    void finishing_early_reads_the_rest()
    {
        // The file holds one value more than its count, so finishing early must still see the
        // surplus.
        const QString path = writeFixture("3\r\n10\r\n20\r\n30\r\n40\r\n");
        // Lists this process's open descriptors. Only differences between two calls are compared,
        // so the listing's own descriptor cancels out.
        const auto openFiles = [] {
            return QDir(u"/proc/self/fd"_s)
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size();
        };
        const qsizetype before = openFiles();
        DataFileReader in(path);
        // Constructing the reader opens the file straight away, holding exactly one more
        // descriptor.
        QCOMPARE(openFiles(), before + 1);
        QCOMPARE(in.readCount(), std::optional<double>(3));
        QCOMPARE(in.readValue(), std::optional<float>(10));
        // finish reads what is left after the first value. The fields include the surplus 40, but
        // the values stop at the count's three, and the surplus is reported as MoreValues.
        const DataFileText file = in.finish();
        QCOMPARE(file.fields(), (QStringList{u"3"_s, u"10"_s, u"20"_s, u"30"_s, u"40"_s}));
        QCOMPARE(file.content.values, (std::vector<float>{10, 20, 30}));
        QCOMPARE(file.fault.kind, DataFileFault::MoreValues);
        // Back to the starting number: finish has closed the file.
        QCOMPARE(openFiles(), before);
    }

    void files_that_are_not_data_files()
    {
        QCOMPARE(readDataFile(m_dir.filePath(u"no such file.DAT"_s)).status, ReadStatus::Missing);
        // A directory exists but is not a file, so it gets NotAFile rather than Missing.
        QCOMPARE(readDataFile(m_dir.path()).status, ReadStatus::NotAFile);

        const QString dangling = m_dir.filePath(u"dangling.DAT"_s);
        // The link points at a file that is never created, so it dangles.
        QVERIFY(QFile::link(m_dir.filePath(u"gone.DAT"_s), dangling));
        // A dangling link reads as Missing, the same as a path with nothing at it.
        QCOMPARE(readDataFile(dangling).status, ReadStatus::Missing);

        // A pipe nobody writes to would block the window for good if it were opened.
        const QString pipe = m_dir.filePath(u"pipe.DAT"_s);
        // Creates a named pipe with no writer. Opening it for reading without O_NONBLOCK would
        // wait until a writer appears.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const DataFileContent fromPipe = readDataFile(pipe);
        QCOMPARE(fromPipe.status, ReadStatus::NotAFile);
        // No count is read from the pipe.
        QVERIFY(!fromPipe.count);
    }

    // Another program swaps a named pipe and a data file at the path, over and over. Whatever
    // stands there at the moment of each look, no read may wait for a writer. A watchdog
    // unblocks a read that has waited two seconds (by opening the pipe's writing end for a
    // moment) and counts it, so a fault fails the test instead of hanging it.
    void a_pipe_swapped_in_after_every_check_never_blocks_a_read()
    {
        // A separate directory keeps the swapping away from the fixtures in m_dir.
        QTemporaryDir dir;
        const QByteArray pipe = QFile::encodeName(dir.filePath(u"pipe"_s));
        const QString target = dir.filePath(u"SWAP.DAT"_s);
        const QByteArray at = QFile::encodeName(target);
        // The pipe and the data file start under two names, and the swapper keeps exchanging them.
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("3,1,2,3\r\n");
        }

        using Clock = std::chrono::steady_clock;
        // These three atomics are shared with the two threads below, which capture them by
        // reference.
        std::atomic<bool> stop = false;
        // Holds the start of the current read as steady_clock ticks since the clock's epoch, and
        // is read by the watchdog.
        std::atomic<Clock::rep> readStarted = 0; // 0: no read under way
        std::atomic<int> hung = 0;
        // renameat2 with RENAME_EXCHANGE is specific to Linux. Its result is ignored, so a failed
        // exchange is simply one swap fewer.
        std::thread swapper([&] {
            // Each exchange swaps what the two names stand for in one step.
            while (!stop)
                ::renameat2(AT_FDCWD, pipe.constData(), AT_FDCWD, at.constData(), RENAME_EXCHANGE);
        });
        std::thread watchdog([&] {
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // Takes one snapshot, so the check below uses a single value even if the reader
                // clears it meanwhile.
                const Clock::rep started = readStarted;
                if (started != 0
                    && Clock::now().time_since_epoch().count() - started
                        > std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(2)).count()) {
                    // Whichever of the two names is the pipe at this moment.
                    for (const QByteArray &name : {pipe, at}) {
                        // A non-blocking open for writing succeeds on a pipe only when a reader
                        // has it open, and it releases that reader. With no reader it fails and
                        // nothing is counted. On the data file it succeeds without truncating, and
                        // the fstat check keeps that from counting.
                        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                        struct stat st
                        {
                        };
                        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
                            ++hung;
                        if (fd >= 0)
                            ::close(fd);
                    }
                }
            }
        });
        // Declared after the threads, so it runs first when the scope ends. It stops both threads
        // and joins them before the locals they reference go away; destroying a joinable
        // std::thread would terminate the program.
        const auto joinAll = qScopeGuard([&] {
            stop = true;
            swapper.join();
            watchdog.join();
        });

        QList<ReadStatus> unexpected;
        int reads = 0, pipesRefused = 0;
        // The loop ends at 20000 reads, after four seconds, or at the first hung read, whichever
        // comes first.
        const Clock::time_point until = Clock::now() + std::chrono::seconds(4);
        for (; reads < 20000 && Clock::now() < until && hung == 0; ++reads) {
            // Marks the read as under way so the watchdog can time it; it is reset to 0 afterward.
            readStarted = Clock::now().time_since_epoch().count();
            const DataFileContent content = readDataFile(target);
            readStarted = 0;
            // Finding the pipe at the path is the expected refusal. Anything else must be the
            // whole file with the values 1, 2, 3, or it is recorded as unexpected.
            if (content.status == ReadStatus::NotAFile)
                ++pipesRefused;
            else if (content.status != ReadStatus::Ok || content.values != std::vector<float>{1, 2, 3})
                unexpected.append(content.status);
        }
        QVERIFY2(hung == 0, qPrintable(u"a read waited for a writer after %1 reads"_s.arg(reads)));
        QVERIFY2(unexpected.isEmpty(), "a read saw neither the whole file nor a refused pipe");
        // Both outcomes must occur at least once, or the swapping never actually raced the reads.
        QVERIFY2(pipesRefused > 0 && pipesRefused < reads, "the swapping did not reach the reader");
    }

    // A file of numbers can be any size; reading one never costs more than the count's worth of
    // fields, each no longer than a number can be.
    void a_huge_file_is_read_only_as_far_as_its_count_asks_data()
    {
        QTest::addColumn<std::function<QByteArray()>>("make");
        QTest::addColumn<ReadStatus>("status");
        QTest::addColumn<int>("values");

        // 48 << 20 is 50331648 bytes, i.e. 48 MiB.
        constexpr qsizetype Huge = 48 << 20;
        // Each further line "1234\r\n" is 6 bytes. After the 800th value everything else must stay
        // unread.
        QTest::newRow("800 values, then 48 MB more") << std::function<QByteArray()>([] {
            QByteArray bytes = "800\r\n";
            while (bytes.size() < Huge)
                bytes += "1234\r\n";
            return bytes;
        }) << ReadStatus::Ok << 800;
        // The count field is far longer than a number may be, so it is refused rather than read as
        // 3, and no values follow.
        QTest::newRow("a count of 48 MB of zeros")
            << std::function<QByteArray()>([] { return QByteArray(Huge, '0') + "3\r\n1\r\n2\r\n3\r\n"; })
            << ReadStatus::Malformed << 0;
        // Each value is 60003 bytes, too long for a number, so the first value fails, and nothing
        // is stored.
        QTest::newRow("800 values of 60,000 leading zeros each") << std::function<QByteArray()>([] {
            QByteArray bytes = "800\r\n";
            const QByteArray value = QByteArray(60000, '0') + "7\r\n";
            for (int i = 0; i < 800; ++i)
                bytes += value;
            return bytes;
        }) << ReadStatus::Malformed << 0;
    }

    // The bytes are made here, per row, so only one huge buffer exists at a time.
    void a_huge_file_is_read_only_as_far_as_its_count_asks()
    {
        QFETCH(std::function<QByteArray()>, make);
        QFETCH(ReadStatus, status);
        QFETCH(int, values);
        // make() builds the bytes only now, and writeFixture puts them in m_dir.
        const QString path = writeFixture(make());

        // The byte counter is taken just before the read, so the difference covers the read itself
        // and the /proc access.
        const qint64 before = bytesReadSoFar();
        if (before < 0)
            QSKIP("the kernel does not count this process's reads here");
        const DataFileContent content = readDataFile(path);
        const qint64 read = bytesReadSoFar() - before;
        // Removes the 48 MiB fixture at once rather than leaving it until the directory goes.
        QFile::remove(path);

        QCOMPARE(content.status, status);
        QCOMPARE(int(content.values.size()), values);
        // 801 fields of at most a kilobyte, read in 64 KiB pieces, and the count of /proc itself.
        QVERIFY2(read < 1024 * 1024, qPrintable(u"read %1 bytes"_s.arg(read)));
    }

    // Names of up to 255 bytes, the most a Linux file system takes: the temporary file beside
    // the data file must not need a longer one.
    void a_file_with_the_longest_name_can_be_written_data()
    {
        QTest::addColumn<QString>("name");
        // 245 + 4 = 249 bytes.
        QTest::newRow("249 bytes") << QString(245, u'L') + u".DAT"_s;
        // 251 + 4 = 255 bytes, the most the test allows.
        QTest::newRow("255 bytes") << QString(251, u'L') + u".DAT"_s;
        // 83 characters of three bytes each, then .DAT: 253 bytes.
        QTest::newRow("83 Chinese characters") << QString(83, QChar(0x6570)) + u".DAT"_s;
    }

    // Each row gets a fresh directory, so the final listing holds nothing but the row's own file.
    void a_file_with_the_longest_name_can_be_written()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Checks that the row's own name is within 255 encoded bytes.
        QVERIFY(QFile::encodeName(name).size() <= 255);

        QCOMPARE(writeFileAtomically(path, "3,1,2,3\r\n"), WriteStatus::Ok);
        // The second write replaces an existing file under the longest name, and its values are
        // the ones read back.
        QCOMPARE(writeFileAtomically(path, "2,5,6\r\n"), WriteStatus::Ok); // and replaced
        const DataFileContent content = readDataFile(path);
        QCOMPARE(content.status, ReadStatus::Ok);
        QCOMPARE(content.values, (std::vector<float>{5, 6}));
        // Only the data file remains, so no temporary file is left behind, hidden ones included.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // Replacing a file puts a new one in its place; the user's choice of who may read and write
    // it stays as it was.
    void a_replaced_file_keeps_its_mode_and_owner_data()
    {
        QTest::addColumn<int>("mode");
        // Owned by another user, which only root can arrange.
        QTest::addColumn<bool>("givenAway"); // owned by another user, which only root can arrange
        QTest::newRow("read-only, written by root") << 0444 << false;
        QTest::newRow("private 0600") << 0600 << false;
        QTest::newRow("group may read, 0640") << 0640 << false;
        QTest::newRow("executable 0755") << 0755 << false;
        QTest::newRow("another user's file, written by root") << 0664 << true;
    }

    void a_replaced_file_keeps_its_mode_and_owner()
    {
        QFETCH(int, mode);
        QFETCH(bool, givenAway);
        // A read-only file and a file of another user can only be written as root, so those rows
        // are skipped otherwise.
        if ((mode == 0444 || givenAway) && ::geteuid() != 0)
            QSKIP("only root may write a read-only file or one of another user");

        const QString path = writeFixture("1,1\r\n");
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        // The uid and gid numbers are simply another owner than the one writing the file.
        if (givenAway)
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        struct stat before
        {
        };
        QCOMPARE(::stat(name.constData(), &before), 0);

        QCOMPARE(writeFileAtomically(path, "3,1,2,3\r\n"), WriteStatus::Ok);
        struct stat after
        {
        };
        QCOMPARE(::stat(name.constData(), &after), 0);
        // A different inode shows that a new file took the path rather than the old one being
        // rewritten.
        QVERIFY(after.st_ino != before.st_ino); // replaced, not written in place
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type bits.
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        // Owner and group must match the old file's, even though the new file was created by the
        // writer.
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(readDataFile(path).values, (std::vector<float>{1, 2, 3}));
    }

    // A read-only file of one's own is not replaced behind one's back.
    void a_read_only_file_is_not_replaced_by_its_owner()
    {
        // Root bypasses permission checks, so the refusal cannot be observed.
        if (::geteuid() == 0)
            QSKIP("root may write any file");
        const QString path = writeFixture("1,1\r\n");
        // Leaves the owner only read permission, mode 0400.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        // The write is refused and the old values remain, although the directory would allow
        // replacing the file.
        QCOMPARE(writeFileAtomically(path, "3,1,2,3\r\n"), WriteStatus::Failed);
        QCOMPARE(readDataFile(path).values, std::vector<float>{1});
    }

    void number_text_data()
    {
        // The text is made when the row is checked, so that the German run makes it under
        // the German locale.
        QTest::addColumn<MakeText>("make");
        QTest::addColumn<QString>("expected");

        // Each row calls countText or valueText inside its lambda, so the German run formats the
        // number under the German locale.
        QTest::newRow("whole count") << MakeText([] { return countText(50); }) << u"50"_s;
        QTest::newRow("fractional count") << MakeText([] { return countText(12.5); }) << u"12.5"_s;
        QTest::newRow("count below 1 keeps its 0") << MakeText([] { return countText(0.5); }) << u"0.5"_s;
        QTest::newRow("negative fractional count") << MakeText([] { return countText(-0.25); }) << u"-0.25"_s;
        QTest::newRow("count 0") << MakeText([] { return countText(0); }) << u"0"_s;
        // -0.0 prints without a minus sign.
        QTest::newRow("negative zero count has no minus")
            << MakeText([] { return countText(-0.0); }) << u"0"_s;
        // The shortest text that reads back to the same double, not a longer spelling of 0.1.
        QTest::newRow("count 0.1 is shortest for a double")
            << MakeText([] { return countText(0.1); }) << u"0.1"_s;
        // Fixed notation even for large values, never an exponent.
        QTest::newRow("large count has no exponent")
            << MakeText([] { return countText(1e20); }) << u"100000000000000000000"_s;
        QTest::newRow("negative whole value") << MakeText([] { return valueText(-1234); }) << u"-1234"_s;
        QTest::newRow("whole value") << MakeText([] { return valueText(1999); }) << u"1999"_s;
        QTest::newRow("0.1f is shortest for a float") << MakeText([] { return valueText(0.1f); }) << u"0.1"_s;
        QTest::newRow("fractional value") << MakeText([] { return valueText(-2.25f); }) << u"-2.25"_s;
        // Fixed notation also for small values: 1e-7f gives seven decimal places.
        QTest::newRow("tiny value has no exponent")
            << MakeText([] { return valueText(1e-7f); }) << u"0.0000001"_s;
        QTest::newRow("negative zero value has no minus")
            << MakeText([] { return valueText(-0.0f); }) << u"0"_s;
        // The generator's layout is the count, then each value, each on its own line ending in CR
        // LF.
        QTest::newRow("generator file") << MakeText([] {
            return QString::fromLatin1(generatorFileBytes(3, {-1234, 567, 1999}));
        }) << u"3\r\n-1234\r\n567\r\n1999\r\n"_s;
        QTest::newRow("generator file with a fractional count") << MakeText([] {
            return QString::fromLatin1(generatorFileBytes(12.5, {1, -2}));
        }) << u"12.5\r\n1\r\n-2\r\n"_s;
        QTest::newRow("generator file with a count below 1")
            << MakeText([] { return QString::fromLatin1(generatorFileBytes(0.5, {})); }) << u"0.5\r\n"_s;
        // Captures this for m_dir. The output reaches the file only through finish, and a failed
        // finish yields an empty string, which fails the comparison.
        QTest::newRow("the writer's numbers and a line") << MakeText([this] {
            const QString path = m_dir.filePath(u"writer.DAT"_s);
            DataFileWriter out(path);
            out.writeNumber(12.5);
            out.writeNumber(-1234);
            out.writeNumber(-0.0);
            // writeLine writes the text as UTF-8 followed by CR LF.
            out.writeLine(u"3,温度"_s);
            return out.finish() == WriteStatus::Ok ? QString::fromUtf8(bytesOf(path)) : QString();
        }) << u"12.5\r\n-1234\r\n0\r\n3,温度\r\n"_s;
    }

    // The plain run, under the starting locale.
    void number_text() { checkNumberText(); }

    // The German run uses the same rows and expects the same dot-decimal text.
    void number_text_under_a_comma_decimal_locale_data() { number_text_data(); }

    // Same locale setup and restore as the German reading test.
    void number_text_under_a_comma_decimal_locale()
    {
        const QByteArray savedCLocale = std::setlocale(LC_ALL, nullptr);
        const auto restore = qScopeGuard([&] { leaveGermanLocale(savedCLocale); });
        QVERIFY2(enterGermanLocale(), "no German locale, and localedef could not build one");
        checkNumberText();
    }

    // Whatever a value is, the text shown for it reads back to the very same value, so a
    // read and an unedited write-back never change the data.
    void value_text_reads_back_to_the_same_value()
    {
        // A fixed seed makes every run test the same values, so a failure repeats.
        std::mt19937 random(12345);
        for (int i = 0; i < 20000; ++i) {
            float value;
            // Random 32-bit patterns reinterpreted as floats cover subnormals, huge magnitudes and
            // both signs. memcpy does the reinterpretation without breaking aliasing rules.
            const std::uint32_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            // Infinities and NaN have no number text, so they are skipped.
            if (!std::isfinite(value))
                continue;
            const QString text = valueText(value);
            QVERIFY2(!text.contains(u'e') && !text.contains(u'E'), qPrintable(text));
            const std::optional<float> back = parseValue(text.toLatin1());
            // Requires exact equality and the same sign bit.
            const bool same = back && (*back == value) && std::signbit(*back) == std::signbit(value);
            // -0 is shown as "0" and reads back as +0. The optional compares equal only when
            // engaged and zero, so that case alone is excused.
            const bool zero = value == 0 && back == 0.0f; // -0 is shown as 0
            QVERIFY2(same || zero, qPrintable(text));
        }
        // Counts are doubles, and their text must read back to the exact same double, including
        // 1/3 and values with many digits.
        for (double count : {0.1, 1.0 / 3, 12.5, 799.999999999, 1e-5, 123456789.125}) {
            const QString text = countText(count);
            QCOMPARE(parseNumber(text.toLatin1()), std::optional<double>(count));
        }
    }

    void leading_number_of_the_count_answer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<double>>("number");

        using Number = std::optional<double>;
        // leadingNumber reads a number at the start of the answer and ignores whatever follows it;
        // empty means no number was found.
        QTest::newRow("whole") << u"50"_s << Number(50);
        QTest::newRow("spaces before, text after") << u"  12.5xyz"_s << Number(12.5);
        QTest::newRow("tab before") << u"\t7"_s << Number(7);
        QTest::newRow("text") << u"abc"_s << Number();
        QTest::newRow("empty") << QString() << Number();
        QTest::newRow("blanks only") << u"   "_s << Number();
        QTest::newRow("exponent") << u"1e3"_s << Number(1000);
        // An e without digits after it is not an exponent, so the number ends before it.
        QTest::newRow("exponent without digits stops before it") << u"8e"_s << Number(8);
        QTest::newRow("negative") << u"-3"_s << Number(-3);
        QTest::newRow("sign alone") << u"-"_s << Number();
        QTest::newRow("point first") << u".5"_s << Number(0.5);
        // The comma ends the number even in the German run, so 12,5 reads as 12.
        QTest::newRow("comma ends the number") << u"12,5"_s << Number(12);
        // Reading stops at the blank, and only the first number counts.
        QTest::newRow("second number ignored") << u"80 0"_s << Number(80);
        // What a Chinese input method types: full-width digits, sign and point, and its space.
        QTest::newRow("full-width digits") << u"５０"_s << Number(50);
        QTest::newRow("full-width sign and point") << u"－１２．５"_s << Number(-12.5);
        // The ideographic space counts as a blank on both sides.
        QTest::newRow("ideographic spaces around") << u"\u3000８００\u3000"_s << Number(800);
        QTest::newRow("full-width text") << u"ａｂｃ"_s << Number();
    }

    // The same check serves the plain run and the German one below.
    void leading_number_of_the_count_answer()
    {
        QFETCH(QString, answer);
        QFETCH(std::optional<double>, number);
        QCOMPARE(leadingNumber(answer), number);
    }

    // The German run reuses the same rows and expected numbers.
    void leading_number_under_a_comma_decimal_locale_data() { leading_number_of_the_count_answer_data(); }

    // Same locale setup and restore as the other German tests.
    void leading_number_under_a_comma_decimal_locale()
    {
        const QByteArray savedCLocale = std::setlocale(LC_ALL, nullptr);
        const auto restore = qScopeGuard([&] { leaveGermanLocale(savedCLocale); });
        QVERIFY2(enterGermanLocale(), "no German locale, and localedef could not build one");
        leading_number_of_the_count_answer();
    }

    void atomic_write_replaces_the_file_whole()
    {
        const QString path = m_dir.filePath(u"written.DAT"_s);
        // The old contents are longer than the new ones. Reading back exactly the new bytes shows
        // that no tail of the old file survives.
        QCOMPARE(writeFileAtomically(path, "old contents that are longer\r\n"), WriteStatus::Ok);
        QCOMPARE(writeFileAtomically(path, "3,1,2,3\r\n"), WriteStatus::Ok);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("3,1,2,3\r\n"));
    }

    // What a writer writes reaches the file at finish() only, whole: left unfinished, the old
    // file stays.
    void a_writer_changes_the_file_only_when_it_finishes()
    {
        // The file already holds different data, so an early change would show.
        const QString path = writeFixture("2\r\n5\r\n6\r\n");
        {
            // This writer is destroyed at the end of the block without finish. The file must be
            // unchanged both while it writes and after it is gone.
            DataFileWriter out(path);
            out.writeNumber(1);
            out.writeNumber(7);
            QCOMPARE(bytesOf(path), QByteArray("2\r\n5\r\n6\r\n"));
        }
        QCOMPARE(bytesOf(path), QByteArray("2\r\n5\r\n6\r\n"));
        DataFileWriter out(path);
        out.writeNumber(1);
        out.writeNumber(7);
        // A second writer that finishes replaces the file with exactly its own numbers.
        QCOMPARE(out.finish(), WriteStatus::Ok);
        QCOMPARE(bytesOf(path), QByteArray("1\r\n7\r\n"));
    }

    void atomic_write_that_fails_leaves_no_trace()
    {
        // A regular file used below as if it were a directory, so creating anything inside it
        // fails.
        const QString blocker = writeFixture("a file, not a directory\r\n");
        // The listing includes hidden and system entries, so any leftover temporary file would
        // show.
        const QStringList before =
            QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

        QCOMPARE(writeFileAtomically(blocker + u"/G.DAT"_s, "3,1,2,3\r\n"), WriteStatus::Failed);
        // A parent directory that does not exist fails in the same way.
        QCOMPARE(writeFileAtomically(m_dir.filePath(u"no such dir/G.DAT"_s), "1\r\n"), WriteStatus::Failed);

        QFile blockerFile(blocker);
        QVERIFY(blockerFile.open(QIODevice::ReadOnly));
        QCOMPARE(blockerFile.readAll(), QByteArray("a file, not a directory\r\n"));
        // The directory holds exactly what it held before both failed writes.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    }
};

// Generates a main that runs the tests with a QCoreApplication and no GUI. The moc include below
// is needed because a Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDataFiles)
#include "test_data_files.moc"
