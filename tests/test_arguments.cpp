// The one argument reader of both programs: the reader itself, the command line's commands
// and options, the window's options, and both programs' --help and --version run bare.

#include "arguments.h"
#include "child_process.h"
#include "cli_options.h"
#include "startup.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

namespace {

std::vector<std::string> Words(const QStringList& list)
{
    std::vector<std::string> words;
    for (const QString& word : list)
        words.push_back(word.toStdString());
    return words;
}

// What one child process left behind. RunBare sets the status to -1 when the process crashed, so a
// crash can't match an expected 0 or 2.
struct Run {
    int status;
    QByteArray out;
    QByteArray err;
};

// No display and a locale that is not UTF-8: the help must still come out whole.
Run RunBare(const QString& program, const QStringList& args)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These are removed first, so that nothing from the tester's own session supplies a display, a
    // Qt platform or a UTF-8 locale. LC_ALL is then set again because it outranks LANG and the
    // other LC_ variables.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LC_ALL"})
        environment.remove(name);
    environment.insert("LC_ALL", "C");
    process.setProcessEnvironment(environment);
    process.start(program, args);
    FinishOrFail(process, 30000);
    // exitCode() means something only after a normal exit, hence the -1 otherwise. The two
    // channels are read apart, since the callers check which one a text went to.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace

// Qt Test finds the private slots through moc and runs a slot once for each row that its _data
// partner adds. QFETCH looks columns up by name and type, so a renamed or retyped column must
// change in both. The reader, cliCommands, windowOptions and qtOptions slots call the parsers in
// this process; the others start the built programs.
class TestArguments : public QObject {
    Q_OBJECT
private slots:
    void reader_data();
    void reader();
    void cliCommands_data();
    void cliCommands();
    void windowOptions_data();
    void windowOptions();
    void helpAndVersionWithoutDisplay_data();
    void helpAndVersionWithoutDisplay();
    void windowOpensFileGivenAsArgument();
    void qtOptions_data();
    void qtOptions();
    void qtOptionsReachQt();
};

void TestArguments::reader_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("options");  // "name=value;…", sorted by name
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("error");  // a part of the error; empty: it parses

    QTest::newRow("value after") << QStringList{"--db", "a.db", "x"} << "--db=a.db" << QStringList{"x"} << "";
    // The first '=' ends the name and later ones belong to the value: --db=a=b.db gives the option
    // --db with the value a=b.db.
    QTest::newRow("value joined") << QStringList{"x", "--db=a=b.db"} << "--db=a=b.db" << QStringList{"x"}
                                  << "";
    // A flag is stored under its long name with an empty value, so -h reads back as "--help=".
    QTest::newRow("short flag") << QStringList{"-h"} << "--help=" << QStringList{} << "";
    // The first "--" is dropped and what follows is taken as words, even where it looks like a
    // known option.
    QTest::newRow("words after --") << QStringList{"--", "--db", "-h"} << "" << QStringList{"--db", "-h"}
                                    << "";
    QTest::newRow("lone dash is a word") << QStringList{"-"} << "" << QStringList{"-"} << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "" << QStringList{}
                                    << "不明的選項「--bogus」";
    QTest::newRow("missing value") << QStringList{"--db"} << "" << QStringList{} << "需要一個值";
    // An empty joined value counts as a missing one, so "--db=" gets the same error as "--db" at
    // the end of the line.
    QTest::newRow("empty value") << QStringList{"--db="} << "" << QStringList{} << "需要一個值";
    QTest::newRow("flag with value") << QStringList{"--help=1"} << "" << QStringList{} << "不接受值";
    QTest::newRow("twice") << QStringList{"--db", "a", "--db", "b"} << "" << QStringList{} << "只能指定一次";
}

void TestArguments::reader()
{
    QFETCH(QStringList, args);
    QFETCH(QString, options);
    QFETCH(QStringList, words);
    QFETCH(QString, error);
    const auto read = ParseArgumentsOrFail(Words(args), CommonOptionSpecs());
    // The result holds either an error text or the parsed arguments. get_if gives null when it
    // isn't the text, so this one pointer tells success from failure in both branches below.
    const auto* problem = std::get_if<std::string>(&read);
    if (!error.isEmpty()) {
        // This has to come before the checks that dereference the pointer: QVERIFY returns from
        // the slot when it fails.
        QVERIFY(problem);
        QVERIFY2(QString::fromStdString(*problem).contains(error), problem->c_str());
        // An error is a whole sentence ending in the Chinese full stop, which the programs can
        // print as it stands.
        QVERIFY(QString::fromStdString(*problem).endsWith("。"));
        return;
    }
    QVERIFY2(!problem, problem ? problem->c_str() : "");
    const auto& parsed = std::get<ParsedArguments>(read);
    QStringList given;
    // The options are put back together in the form of the table's column, one "name=value" each,
    // joined by ';'. No options gives an empty text.
    for (const auto& [name, value] : parsed.options)
        given << QString::fromStdString(name) + '=' + QString::fromStdString(value);
    QCOMPARE(given.join(';'), options);
    QCOMPARE(parsed.words, Words(words));
}

void TestArguments::cliCommands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("command");  // empty: a misuse
    QTest::addColumn<int>("criterion");
    QTest::addColumn<bool>("json");
    QTest::addColumn<QString>("error");  // a part of the misuse's text

    // Options may stand before, between and after the command's words. The name "time" and the
    // number 3 mean the same criterion.
    QTest::newRow("route, options anywhere")
        << QStringList{"--criterion=time", "route", "甲", "--json", "乙"} << "route" << 3 << true << "";
    QTest::newRow("criterion by number")
        << QStringList{"matrix", "--criterion", "2"} << "matrix" << 2 << false << "";
    // Without --criterion the result is 1, as here. The extension is compared without regard to
    // case.
    QTest::newRow("picture, upper-case extension")
        << QStringList{"route", "a", "b", "--picture", "x.SVG"} << "route" << 1 << false << "";
    QTest::newRow("batch") << QStringList{"--db", "x.db", "batch"} << "batch" << 1 << false << "";
    QTest::newRow("no command") << QStringList{"--db", "x.db"} << "" << 0 << false << "沒有指定指令";
    QTest::newRow("unknown command") << QStringList{"fly"} << "" << 0 << false << "不明的指令「fly」";
    // roads takes no words, so the error tells how many it got. The next row has one word too few
    // and gets the command's usage instead.
    QTest::newRow("too many words") << QStringList{"roads", "x"} << "" << 0 << false << "收到 1 個";
    QTest::newRow("too few words") << QStringList{"route", "x"} << "" << 0 << false << "route START DEST";
    QTest::newRow("bad criterion") << QStringList{"route", "a", "b", "--criterion", "4"} << "" << 0 << false
                                   << "--criterion";
    // The option itself is known and its value is valid, but each command has its own set of
    // options, and roads doesn't take this one.
    QTest::newRow("option the command does not take")
        << QStringList{"roads", "--criterion", "1"} << "" << 0 << false << "不接受選項「--criterion」";
    QTest::newRow("picture of another kind")
        << QStringList{"route", "a", "b", "--picture", "x.gif"} << "" << 0 << false << ".png 或 .svg";
    // The dot belongs to the folder dir.png and the file x has no extension. Searching the whole
    // path for ".png" would wrongly accept it.
    QTest::newRow("picture without extension")
        << QStringList{"route", "a", "b", "--picture=dir.png/x"} << "" << 0 << false << ".png 或 .svg";
    QTest::newRow("picture with roads")
        << QStringList{"roads", "--picture", "x.png"} << "" << 0 << false << "--picture";
    QTest::newRow("Qt's option is the window's only")
        << QStringList{"roads", "-reverse"} << "" << 0 << false << "不明的選項「-reverse」";
}

void TestArguments::cliCommands()
{
    QFETCH(QStringList, args);
    QFETCH(QString, command);
    QFETCH(int, criterion);
    QFETCH(bool, json);
    QFETCH(QString, error);
    const auto parsed = ParseCliArgumentsOrFail(Words(args));
    const auto* problem = std::get_if<std::string>(&parsed);
    // An empty command marks a row that must be refused. The 0 and false in such rows are fillers
    // and are not compared.
    if (command.isEmpty()) {
        QVERIFY(problem);
        QVERIFY2(QString::fromStdString(*problem).contains(error), problem->c_str());
        return;
    }
    QVERIFY2(!problem, problem ? problem->c_str() : "");
    const CliOptions& options = std::get<CliOptions>(parsed);
    QCOMPARE(QString(options.command->name), command);
    QCOMPARE(int(options.criterion), criterion);
    QCOMPARE(options.json, json);
}

void TestArguments::windowOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");  // -1: go on
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("out");  // a part of stdout, or of stderr on a misuse

    // With no arguments the window goes on with db2.mdb, a relative name.
    QTest::newRow("default") << QStringList{} << -1 << "db2.mdb"
                             << "";
    QTest::newRow("--db PATH") << QStringList{"--db", "/d/x.db"} << -1 << "/d/x.db"
                               << "";
    QTest::newRow("--db=PATH") << QStringList{"--db=/d/y.db"} << -1 << "/d/y.db"
                               << "";
    QTest::newRow("file as argument") << QStringList{"/d/道路.db"} << -1 << "/d/道路.db"
                                      << "";
    // Without the "--" in front, -x.db would be read as an option.
    QTest::newRow("file named like an option") << QStringList{"--", "-x.db"} << -1 << "-x.db"
                                               << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << ""
                          << "用法：roadfinder";
    QTest::newRow("version") << QStringList{"--version"} << 0 << ""
                             << "roadfinder " ROADFINDER_VERSION "\n";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "roadfinder: 不明的選項";
    QTest::newRow("missing value") << QStringList{"--db"} << 2 << ""
                                   << "roadfinder: ";
    QTest::newRow("two files") << QStringList{"a.db", "b.db"} << 2 << ""
                               << "只能開啟一個";
    // --db and a bare word both name the database, so having both is a misuse. The error quotes
    // the extra word, b.db.
    QTest::newRow("file and --db") << QStringList{"--db", "a.db", "b.db"} << 2 << ""
                                   << "「b.db」";
}

void TestArguments::windowOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, path);
    QFETCH(QString, out);
    // These take the place of standard output and standard error, so the rows can tell help, which
    // goes to the first, from complaints, which go to the second.
    std::ostringstream printed, reported;
    const auto parsed = ParseCommandLine(Words(args), printed, reported);
    if (status < 0) {
        // std::get throws if the parser returned an exit status instead of options, so a wrong
        // outcome can't pass unnoticed.
        QCOMPARE(std::get<StartupOptions>(parsed).database_path, path);
        QCOMPARE(printed.str() + reported.str(), std::string());
        return;
    }
    QCOMPARE(std::get<int>(parsed), status);
    // str() returns a temporary. Binding it to a const reference keeps it alive to the end of the
    // slot, so c_str() below stays valid.
    const std::string& text = status == 0 ? printed.str() : reported.str();
    QVERIFY2(QString::fromStdString(text).contains(out), text.c_str());
    // The other stream must stay empty: help writes nothing to standard error, and a misuse writes
    // nothing to standard output.
    QCOMPARE((status == 0 ? reported : printed).str(), std::string());
}

void TestArguments::helpAndVersionWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::newRow("window") << ROADFINDER_WINDOW << "roadfinder";
    QTest::newRow("command line") << ROADFINDER_CLI << "roadfinder-cli";
}

void TestArguments::helpAndVersionWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    const Run help = RunBare(program, {"--help"});
    QCOMPARE(help.status, 0);
    // The space after the name matters: without it "roadfinder" would also match the start of the
    // command line program's usage, "roadfinder-cli".
    QVERIFY2(help.out.startsWith(("用法：" + name + " ").toUtf8()), help.out.constData());
    QVERIFY(help.out.contains("顯示這份說明"));  // UTF-8 under LC_ALL=C, not "?"
    QCOMPARE(help.err, QByteArray());
    const Run version = RunBare(program, {"--version"});
    QCOMPARE(version.status, 0);
    // The version is the whole output, a single line with its newline, so scripts can read it
    // without searching.
    QCOMPARE(version.out, (name + " " ROADFINDER_VERSION "\n").toUtf8());
    const Run misuse = RunBare(program, {"--bogus"});
    QCOMPARE(misuse.status, 2);
    QCOMPARE(misuse.out, QByteArray());
    QVERIFY2(misuse.err.startsWith((name + ": ").toUtf8()), misuse.err.constData());
}

void TestArguments::windowOpensFileGivenAsArgument()
{
    QTemporaryDir dir;
    // A space and non-ASCII letters show that the name reaches the program as one argument and is
    // decoded correctly.
    const QString copy = dir.filePath("道路 copy.db");
    QVERIFY(QFile::copy(ROADFINDER_SAMPLE_DB, copy));
    // QFile::copy takes over the source's permissions, so a read-only sample would otherwise give
    // a read-only copy.
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Nobody closes the window here, so the program has to end by itself for the wait below to
    // succeed within 30 seconds.
    environment.insert("ROADFINDER_QUIT_AFTER_SHOW", "1");
    window.setProcessEnvironment(environment);
    window.setWorkingDirectory(dir.path());  // no db2.mdb here: only the argument can name the file
    window.start(ROADFINDER_WINDOW, {copy});
    QVERIFY(window.waitForFinished(30000));
    QCOMPARE(window.exitCode(), 0);
}

void TestArguments::qtOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("qt");    // what Qt is given, joined by spaces
    QTest::addColumn<QString>("path");  // the database; empty: a misuse, `qt` a part of its text

    // An option meant for Qt leaves the choice of database alone, so the default name remains.
    QTest::newRow("value after") << QStringList{"-platform", "offscreen"} << "-platform offscreen"
                                 << "db2.mdb";
    // Qt's options are handed on in one form, with a single dash and the value as a word of its
    // own: --style=fusion becomes "-style" and "fusion". The file between them is taken out as the
    // database.
    QTest::newRow("two dashes, value joined, a file between")
        << QStringList{"--style=fusion", "道路.db", "-reverse"} << "-style fusion -reverse"
        << "道路.db";
    QTest::newRow("with ours") << QStringList{"-qwindowgeometry", "956x597+10+20", "--db", "x.db"}
                               << "-qwindowgeometry 956x597+10+20"
                               << "x.db";
    // After "--" the same text is a file name, and Qt is given nothing.
    QTest::newRow("file named like one after --") << QStringList{"--", "-reverse"} << ""
                                                  << "-reverse";
    QTest::newRow("missing value") << QStringList{"-style"} << "需要一個值（NAME）"
                                   << "";
    QTest::newRow("flag with value") << QStringList{"-reverse=1"} << "不接受值"
                                     << "";
    QTest::newRow("not Qt's either") << QStringList{"-bogus"} << "不明的選項「-bogus」"
                                     << "";
}

void TestArguments::qtOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, qt);
    QFETCH(QString, path);
    std::ostringstream printed, reported;
    const auto parsed = ParseCommandLine(Words(args), printed, reported);
    // An empty path marks a misuse. The qt column then holds a part of the error text, not Qt's
    // arguments.
    if (path.isEmpty()) {
        QCOMPARE(std::get<int>(parsed), 2);
        QVERIFY2(QString::fromStdString(reported.str()).contains(qt), reported.str().c_str());
        return;
    }
    const StartupOptions& options = std::get<StartupOptions>(parsed);
    QCOMPARE(options.database_path, path);
    QStringList given;
    for (const std::string& word : options.qt_arguments)
        given << QString::fromStdString(word);
    QCOMPARE(given.join(' '), qt);
}

// Qt's -platform outranks QT_QPA_PLATFORM: a window that gets it starts where the variable alone
// would have stopped it. Its --help lists both kinds of option.
void TestArguments::qtOptionsReachQt()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("roads.db");
    QVERIFY(QFile::copy(ROADFINDER_SAMPLE_DB, copy));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "no-such-platform");
    environment.insert("ROADFINDER_QUIT_AFTER_SHOW", "1");
    window.setProcessEnvironment(environment);
    // Both spellings, a flag, an option with a value and the file are mixed, so the file must
    // still be found after Qt's options are taken out.
    window.start(ROADFINDER_WINDOW, {"--platform", "offscreen", "-reverse", "-style", "fusion", copy});
    FinishOrFail(window, 30000);
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    const Run help = RunBare(ROADFINDER_WINDOW, {"--help"});
    QVERIFY(help.out.contains("--db PATH"));
    QVERIFY(help.out.contains("-platform NAME"));
    QVERIFY(help.out.contains("-reverse"));
}

// The guiless main creates a QCoreApplication, so the test needs no display itself; windows open
// only in the child processes. The .moc file is included below because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestArguments)
#include "test_arguments.moc"
