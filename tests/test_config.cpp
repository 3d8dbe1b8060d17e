// qdl-host's settings: which of the command line, QDL_DATABASE, the user's
// and the system's configuration file gives each, what --show-config says of
// them, every configuration it refuses, and a PostgreSQL password kept in
// libpq's password file instead of the configuration, and out of core
// files. And the screen that ./run.sh serves over VNC where there is no
// display.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "adoconnection.h"
#include "connection.h"
#include "dbfixture.h"
#include "hostconfig.h"
#include "hostprogram.h"
#include "pgservers.h"
#include "testmain.h"

namespace {

// A terminal of the test's own: a user's and two system configuration
// folders, a data folder, and qdl-host run on them.
class Terminal : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString userFile = dir.filePath(QStringLiteral("home/quadrel/qdl-host.conf"));
    QString systemFile = dir.filePath(QStringLiteral("etc1/quadrel/qdl-host.conf"));
    QString otherSystemFile = dir.filePath(QStringLiteral("etc2/quadrel/qdl-host.conf"));
    QProcessEnvironment env = [this] {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "QDL_DATABASE", "PGPASSWORD", "PGPASSFILE"})
            e.remove(QString::fromLatin1(name));
        e.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        e.insert(QStringLiteral("HOME"), dir.path());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home")));
        e.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("etc1")) + ':' + dir.filePath(QStringLiteral("etc2")));
        e.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return e;
    }();

    static void write(const QString& path, const QByteArray& text, QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(text);
        f.close();
        ASSERT_TRUE(f.setPermissions(mode));
    }

    HostRun run(const QStringList& arguments) { return runHostProgram(env, arguments); }

    // --show-config's lines, key to "value (origin)".
    QMap<QString, QString> shown(const QStringList& more = {})
    {
        const HostRun r = run(QStringList{QStringLiteral("--show-config")} + more);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        QMap<QString, QString> lines;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            lines.insert(line.section(QStringLiteral(" = "), 0, 0), line.section(QStringLiteral(" = "), 1));
        return lines;
    }
};

// ---- Which place gives each setting ----------------------------------------

TEST_F(Terminal, EachPlaceOverridesTheNextOne)
{
    const QString demo = "sqlite:" + dir.filePath(QStringLiteral("data/quadrel/qdl-demo.db"));
    EXPECT_EQ(shown(), (QMap<QString, QString>{{"database", demo + " (padrão)"},
                                               {"language", "pt (padrão)"},
                                               {"scale", "1 (padrão)"}}));

    // The second system folder counts where the first says nothing.
    write(otherSystemFile, "database=sqlite:/etc2.db\nscale=3\n", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    write(systemFile, "database=sqlite:/etc1.db\n", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(shown(), (QMap<QString, QString>{{"database", "sqlite:/etc1.db (" + systemFile + ")"},
                                               {"language", "pt (padrão)"},
                                               {"scale", "3 (" + otherSystemFile + ")"}}));

    write(systemFile, "database=sqlite:/etc1.db\nlanguage=en\nscale=1.5\n");
    write(userFile, "database=sqlite:/user.db\nscale=auto\n");
    EXPECT_EQ(shown(), (QMap<QString, QString>{{"database", "sqlite:/user.db (" + userFile + ")"},
                                               {"language", "en (" + systemFile + ")"},
                                               {"scale", "auto (" + userFile + ")"}}));

    env.insert(QStringLiteral("QDL_DATABASE"), QStringLiteral("sqlite:/env.db"));
    EXPECT_EQ(shown()["database"], "sqlite:/env.db (environment QDL_DATABASE)");

    EXPECT_EQ(shown({"--database", "sqlite:/cli.db", "--lang", "pt", "--scale", "2"}),
              (QMap<QString, QString>{{"database", "sqlite:/cli.db (linha de comando)"},
                                      {"language", "pt (linha de comando)"},
                                      {"scale", "2 (linha de comando)"}}));
}

TEST_F(Terminal, AMultiHostUrlIsReadAsWritten)
{
    const QString url = "postgresql://qdl@/quadrel?host=db1,db2&port=5432,5432&target_session_attrs=read-write";
    write(systemFile, "database=" + url.toUtf8() + "\n");
    EXPECT_EQ(shown()["database"], url + " (" + systemFile + ")");
}

// ---- What is refused ---------------------------------------------------------

struct Refusal {
    const char* name;
    QByteArray text;                // the user's file
    QFile::Permissions mode;
    QStringList named;              // what the message must name besides the file
};

TEST_F(Terminal, EveryBadConfigurationIsRefusedNamingTheFileAndTheKey)
{
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions all = own | QFile::ReadGroup | QFile::ReadOther;
    const QList<Refusal> refusals = {
        {"broken section", "[General\nscale=2\n", own, {"INI"}},
        {"line without =", "scale 2\n", own, {"linha 1", "scale 2"}},
        {"NUL", QByteArrayLiteral("scale=2\nlanguage=p\0t\n"), own, {"linha 2", "NUL"}},
        {"unknown key", "scale=2\ncolour=red\n", own, {"colour"}},
        {"key in a section", "[display]\nscale=2\n", own, {"display/scale"}},
        {"database neither sqlite nor PostgreSQL", "database=mysql://h/db\n", own, {"database", "mysql://h/db"}},
        {"sqlite without a path", "database=sqlite:\n", own, {"database"}},
        {"language", "language=fr\n", own, {"language", "fr"}},
        {"scale too large", "scale=9\n", own, {"scale", "9"}},
        {"scale not a number", "scale=big\n", own, {"scale", "big"}},
        {"password in the URL, file readable by all", "database=postgresql://qdl:secret@db1/quadrel\n", all, {"chmod 600"}},
        {"password in the URL, file readable by the group", "database=postgresql://qdl:secret@db1/quadrel\n",
         own | QFile::ReadGroup, {"~/.pgpass"}},
        {"password as a query item", "database=postgresql://qdl@db1/quadrel?password=secret\n", own | QFile::ReadOther,
         {"~/.pgpass"}},
        {"password keyword", "database=host=db1 password=secret dbname=quadrel\n", own | QFile::ReadOther, {"~/.pgpass"}},
        {"password after a character a URL reader refuses",
         "database=postgresql://qdl@db1/quadrel?application_name=a|b&password=secret\n", all, {"~/.pgpass"}},
        {"password libpq cannot decode", "database=postgresql://qdl:secret%zz@db1/quadrel\n", own, {"database", "percent"}},
        {"file the group may write", "scale=2\n", own | QFile::WriteGroup, {"0620", "chmod go-w"}},
        {"file others may write", "scale=2\n", all | QFile::WriteOther, {"0646", "chmod go-w"}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // In the user's file and in the system's alike, even under a user's
        // file that is right.
        for (const QString& file : {userFile, systemFile}) {
            QFile::remove(userFile);
            QFile::remove(systemFile);
            if (file == systemFile)
                write(userFile, "scale=1\n");
            write(file, r.text, r.mode);
            const HostRun run = this->run({"--show-config"});
            EXPECT_EQ(run.status, 2) << run.out.toStdString();
            EXPECT_EQ(run.out, QString());
            EXPECT_TRUE(run.err.contains(file)) << run.err.toStdString();
            for (const QString& word : r.named)
                EXPECT_TRUE(run.err.contains(word)) << word.toStdString() << " in " << run.err.toStdString();
            EXPECT_FALSE(run.err.contains("secret")) << run.err.toStdString();
        }
    }
}

TEST_F(Terminal, AFileThatCannotBeReadIsRefused)
{
    // The tests may run as root, who reads any file: a folder by the file's name.
    ASSERT_TRUE(QDir().mkpath(userFile));
    const HostRun run = this->run({"--show-config"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(userFile + ": o arquivo de configuração não pode ser lido")) << run.err.toStdString();
}

TEST_F(Terminal, BadValuesOnTheCommandLineAreRefusedToo)
{
    for (const QStringList& arguments : QList<QStringList>{{"--scale", "0.1"}, {"--lang", "fr"}, {"--database", "db1"}}) {
        const HostRun run = this->run(QStringList{"--show-config"} + arguments);
        EXPECT_EQ(run.status, 2) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains("linha de comando: valor inválido para " + arguments[0])) << run.err.toStdString();
    }
}

TEST_F(Terminal, TheRefusalIsInEnglishWhenAsked)
{
    write(userFile, "colour=red\n");
    const HostRun run = this->run({"--show-config", "--lang", "en"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(userFile + ": unknown key \"colour\"")) << run.err.toStdString();
}

TEST_F(Terminal, AMissingSqliteFileNamedByTheConfigurationIsNotCreated)
{
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    write(systemFile, "database=sqlite:" + missing.toUtf8() + "\n");
    const HostRun run = this->run({});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("Banco de dados não encontrado: " + missing)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(systemFile)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Whatever the umask, the demo database qdl-host makes, its folders and
// SQLite's files beside it are for no other user to write or replace.
TEST_F(Terminal, TheDemoDatabaseIsMadeForItsUserToWriteAlone)
{
    const mode_t umask = ::umask(0); // qdl-host's too
    const auto restore = qScopeGuard([umask] { ::umask(umask); });
    const HostRun run = this->run({"--create-demo"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString file = dir.filePath(QStringLiteral("data/quadrel/qdl-demo.db"));
    TADOConnection db; // opened: the write-ahead files are there
    db.ConnectionString = "sqlite:" + file;
    db.setConnected(true);
    for (const QString& made : {dir.filePath(QStringLiteral("data")), QFileInfo(file).path(), file, file + "-wal", file + "-shm"}) {
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(made).constData(), &st), 0) << made.toStdString();
        EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH), 0u) << made.toStdString() << ": mode " << std::oct << (st.st_mode & 07777);
    }
}

// ---- Passwords out of sight ----------------------------------------------------

TEST_F(Terminal, ShowConfigHidesThePassword)
{
    write(userFile, "database=postgresql://qdl:secret@db1:5432/quadrel\n");
    EXPECT_EQ(shown()["database"], "postgresql://qdl:***@db1:5432/quadrel (" + userFile + ")");
    env.insert(QStringLiteral("QDL_DATABASE"), QStringLiteral("postgresql://qdl@db1/quadrel?password=secret&sslmode=require"));
    EXPECT_EQ(shown()["database"], "postgresql://qdl@db1/quadrel?password=***&sslmode=require (variável de ambiente QDL_DATABASE)"); // blanked where it stands
}

// Any user of the machine reads another's command line: a password there is
// refused, and pointed to where it may stay.
TEST_F(Terminal, APasswordOnTheCommandLineIsRefused)
{
    for (const QString url : {"postgresql://qdl:secret@db1/quadrel", "postgresql://qdl@db1/quadrel?password=secret",
                              "postgresql://qdl@db1/quadrel?sslpassword=secret", "postgresql://qdl:se{cret@db1/quadrel",
                              "postgresql://qdl@db1/quadrel?application_name=a|b&password=secret"}) {
        const HostRun run = this->run({"--show-config", "--database=" + url});
        EXPECT_EQ(run.status, 2) << run.out.toStdString();
        for (const QString& word : {QStringLiteral("~/.pgpass"), QStringLiteral("PGPASSFILE"), userFile})
            EXPECT_TRUE(run.err.contains(word)) << word.toStdString() << " in " << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("secret")) << run.err.toStdString();
    }
}

TEST(CommandLinePassword, LeavesTheProcessArgumentsAtOnce)
{
    std::string program = "qdl-host", option = "--database", url = "postgresql://qdl:secret@db1/quadrel",
                joined = "--database=postgresql://qdl@db1/quadrel?password=pw", lang = "--lang", en = "en";
    char* argv[] = {program.data(), option.data(), url.data(), joined.data(), lang.data(), en.data()};
    hidePasswordArguments(6, argv);
    EXPECT_STREQ(argv[2], "postgresql://qdl:***@db1/quadrel");
    // A password shorter than *** is written over with a keyword password.
    EXPECT_STREQ(argv[3], "--database=password=*");
    EXPECT_STREQ(argv[5], "en");
    // The memory past the shorter text holds nothing of the password either.
    EXPECT_EQ(url.find("secret"), std::string::npos);
    EXPECT_EQ(joined.find("pw"), std::string::npos);
}

// A process that may hold a password leaves no core file, and no other
// process of its user looks into it: /proc gives the entries of a process
// that is not dumpable to root. It runs as nobody when the test runs as root, so that
// root stands out; it waits on a server that never answers.
TEST(HeldPassword, NoCoreFileAndNoLookingIn)
{
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0 && !nobody)
        GTEST_SKIP() << "no user nobody to run as";
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QDL_DATABASE", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "PGSERVICE", "PGSSLMODE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    if (geteuid() == 0) {
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        host.setChildProcessModifier([uid, gid] {
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                _exit(127);
        });
    }
    host.start(qEnvironmentVariable("QDL_BUILD_DIR") + QStringLiteral("/bin/qdl-host"),
               {"--check", "--database", QStringLiteral("postgresql://qdl@127.0.0.1:%1/quadrel").arg(silent.serverPort())});
    const auto end = qScopeGuard([&host] {
        host.kill();
        host.waitForFinished();
    });
    ASSERT_TRUE(silent.waitForNewConnection(30000)) << host.readAllStandardError().toStdString();
    const QString proc = QStringLiteral("/proc/%1").arg(host.processId());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(proc + QStringLiteral("/status")).constData(), &st), 0);
    EXPECT_NE(geteuid() == 0 ? nobody->pw_uid : geteuid(), 0u);
    EXPECT_EQ(st.st_uid, 0u) << "the process is dumpable";
    QFile limits(proc + QStringLiteral("/limits"));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    static const QRegularExpression core(QStringLiteral("^Max core file size +(\\S+) +(\\S+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = core.match(QString::fromLatin1(limits.readAll()));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1) + ' ' + m.captured(2), QStringLiteral("0 0"));
}

// As ssh refuses one: a configuration that another user could have written.
TEST_F(Terminal, AConfigurationAnotherUserCouldChangeIsRefused)
{
    write(userFile, "scale=2\n");
    const QString folder = QFileInfo(userFile).path();
    const auto refusal = [this] {
        const HostRun run = this->run({"--show-config"});
        EXPECT_EQ(run.status, 2) << run.out.toStdString();
        return run.err;
    };
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7775))); // rwxrwxr-x
    QString err = refusal();
    for (const QString& word : {userFile, "pasta " + folder, QStringLiteral("0775"), "chmod go-w " + folder})
        EXPECT_TRUE(err.contains(word)) << word.toStdString() << " in " << err.toStdString();
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    EXPECT_EQ(shown()["scale"], "2 (" + userFile + ")");

    if (geteuid() != 0)
        return; // only root gives a file to another user
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(chown(QFile::encodeName(userFile).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    err = refusal();
    EXPECT_TRUE(err.contains(userFile + ": recusado: o arquivo é do usuário nobody")) << err.toStdString();
    ASSERT_EQ(chown(QFile::encodeName(userFile).constData(), 0, 0), 0);
    ASSERT_EQ(chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    err = refusal();
    EXPECT_TRUE(err.contains("a pasta " + folder + " é do usuário nobody")) << err.toStdString();
}

// The file in place, not a symbolic link another user could point
// elsewhere; no folder on its way that another user may change.
TEST_F(Terminal, ALinkOrAFolderOthersMayWriteIsRefused)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere/qdl-host.conf"));
    write(elsewhere, "scale=2\n");
    QDir().mkpath(QFileInfo(userFile).path());
    ASSERT_TRUE(QFile::link(elsewhere, userFile));
    HostRun run = this->run({"--show-config"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(userFile + ": recusado: o arquivo é um link simbólico")) << run.err.toStdString();

    ASSERT_TRUE(QFile::remove(userFile));
    write(userFile, "scale=2\n");
    const QString folder = QFileInfo(userFile).path(), above = QFileInfo(folder).path();
    const auto mode = [](const QString& path, mode_t bits) { ASSERT_EQ(chmod(QFile::encodeName(path).constData(), bits), 0); };
    // The sticky bit keeps an entry to its owner: enough above the file's
    // folder (as /tmp), not for the folder itself.
    mode(folder, 01777);
    run = this->run({"--show-config"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("pasta " + folder + " (modo 1777)")) << run.err.toStdString();
    mode(folder, 0755);
    mode(above, 0777);
    run = this->run({"--show-config"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("pasta " + above + " (modo 0777)")) << run.err.toStdString();
    mode(above, 01777);
    EXPECT_EQ(shown()["scale"], "2 (" + userFile + ")");
}

// The sslmode in force, and who chose it.
TEST_F(Terminal, ShowConfigSaysTheSslModeInForce)
{
    env.remove(QStringLiteral("PGSSLMODE"));
    write(userFile, "database=postgresql://qdl@db1.rede.local/quadrel\n");
    EXPECT_EQ(shown()["sslmode"], "verify-full (escolhido pelo programa: servidor fora desta máquina)");
    env.insert(QStringLiteral("QDL_DATABASE"), QStringLiteral("postgresql://qdl@127.0.0.1/quadrel"));
    EXPECT_EQ(shown()["sslmode"], "allow (escolhido pelo programa: servidor nesta máquina)");
    // The server of libpq's service file.
    write(dir.filePath(QStringLiteral("services")), "[central]\nhost=db1.rede.local\n[plain]\nhost=db2\nsslmode=disable\n");
    env.insert(QStringLiteral("PGSERVICEFILE"), dir.filePath(QStringLiteral("services")));
    env.insert(QStringLiteral("QDL_DATABASE"), QStringLiteral("postgresql:///quadrel?service=central"));
    EXPECT_EQ(shown()["sslmode"], "verify-full (escolhido pelo programa: servidor fora desta máquina)");
    env.insert(QStringLiteral("QDL_DATABASE"), QStringLiteral("postgresql:///quadrel?service=plain"));
    EXPECT_EQ(shown()["sslmode"], "disable (serviço plain do arquivo de serviços da libpq)");
    env.insert(QStringLiteral("QDL_DATABASE"), QStringLiteral("postgresql://qdl@127.0.0.1/quadrel"));
    env.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("require"));
    EXPECT_EQ(shown()["sslmode"], "require (variável de ambiente PGSSLMODE)");
}

TEST(WithoutPassword, EveryFormOfAPassword)
{
    const QList<std::pair<QString, QString>> cases = {
        {"postgresql://qdl:s%40cret@db1/quadrel", "postgresql://qdl:***@db1/quadrel"},
        {"postgresql://qdl@db1/quadrel?password=secret", "postgresql://qdl@db1/quadrel?password=***"},
        {"host=db1 password=secret dbname=quadrel", "host=db1 password=*** dbname=quadrel"},
        {"host=db1 PASSWORD = 'se cr\\'et' dbname=quadrel", "host=db1 PASSWORD = *** dbname=quadrel"},
        {"postgresql://qdl@db1/quadrel", "postgresql://qdl@db1/quadrel"},
        {"postgresql://qdl@db1/quadrel?sslpassword=key", "postgresql://qdl@db1/quadrel?sslpassword=***"},
        {"sqlite:/var/lib/quadrel/password=1.db", "sqlite:/var/lib/quadrel/password=1.db"},
        // As libpq reads them, where a stricter URL reader gives up.
        {"postgresql://qdl@db1/quadrel?application_name=a|b&password=secret",
         "postgresql://qdl@db1/quadrel?application_name=a|b&password=***"},
        {"postgresql://qdl:pw{1@db1/quadrel", "postgresql://qdl:***@db1/quadrel"},
        {"postgresql://qdl:s ^c?ret@db1/quadrel", "postgresql://qdl:***@db1/quadrel"},
        {"postgresql://qdl@db1/quadrel?pass%77ord=secret", "postgresql://qdl@db1/quadrel?pass%77ord=***"},
        {"host=db1 password=se\\ cret dbname=quadrel", "host=db1 password=*** dbname=quadrel"},
    };
    for (const auto& [given, hidden] : cases) {
        EXPECT_EQ(withoutPassword(given), hidden);
        EXPECT_EQ(holdsPassword(given), given != hidden) << given.toStdString();
    }
}

// A chain terminal's configuration names the server without a password;
// libpq finds it in the password file. Without that file the connection
// fails and says why.
TEST_F(Terminal, ThePasswordComesFromLibpqsPasswordFile)
{
    // The test starts a server of its own: the server's programs are all it needs.
    if (QDir(QStringLiteral("/usr/lib/postgresql")).isEmpty() && !backendRequired(QStringLiteral("postgresql")))
        GTEST_SKIP() << "PostgreSQL is not installed";
    PasswordServer server(QStringLiteral("s3cret:pw"));
    ASSERT_FALSE(server.url.isEmpty());
    write(systemFile, "database=" + server.url.toUtf8() + "\n", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString port = QString::number(QUrl(server.url).port());
    const QString passFile = dir.filePath(QStringLiteral("pgpass"));

    env.insert(QStringLiteral("PGPASSFILE"), passFile);
    HostRun run = this->run({"--check"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.contains("no password supplied")) << run.out.toStdString();

    write(passFile, "127.0.0.1:" + port.toUtf8() + ":*:qdl:wrong\n");
    run = this->run({"--check"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.contains("password authentication failed")) << run.out.toStdString();

    // libpq's own escape of the ":" in the password.
    write(passFile, "127.0.0.1:" + port.toUtf8() + ":*:qdl:s3cret\\:pw\n");
    run = this->run({"--create-demo"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    run = this->run({"--check"});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
}

// ---- No display: the screen over VNC -------------------------------------------

// The addresses listening on a TCP port, as /proc/net/tcp and tcp6 write
// them ("0100007F" is 127.0.0.1).
QStringList listenersOn(int port)
{
    QStringList addresses;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[3] == "0A" && fields[1].endsWith(':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0')))
                addresses << QString::fromLatin1(fields[1].left(fields[1].indexOf(':')));
        }
    }
    return addresses;
}

// Just enough of the RFB protocol (version 3.8, no authentication) to look
// at the screen and press a key.
class VncViewer {
public:
    // Answers VNC authentication with the password; the server must not
    // offer to go without one.
    bool connect(int port, const QByteArray& password)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (!m_socket.waitForConnected(10000) || read(12) != "RFB 003.008\n")
            return false;
        m_socket.write("RFB 003.008\n");
        const QByteArray types = read(quint8(read(1).at(0)));
        if (types.contains(char(1)) || !types.contains(char(2)))
            return false;
        m_socket.write(QByteArray(1, char(2))); // VNC authentication
        const QByteArray challenge = read(16);
        // DES of the challenge keyed with the password (eight bytes, NUL
        // padded, each byte's bits reversed), as VNC does it.
        QByteArray key = password.left(8).leftJustified(8, '\0');
        for (char& c : key) {
            quint8 in = quint8(c), out = 0;
            for (int b = 0; b < 8; ++b)
                out = quint8((out << 1) | ((in >> b) & 1));
            c = char(out);
        }
        QProcess des;
        des.start(QStringLiteral("openssl"), {"enc", "-des-ecb", "-nopad", "-K", QString::fromLatin1(key.toHex()),
                                              "-provider", "legacy", "-provider", "default"});
        des.write(challenge);
        des.closeWriteChannel();
        if (!des.waitForFinished(10000))
            return false;
        m_socket.write(des.readAllStandardOutput());
        if (read(4) != QByteArray(4, char(0)))
            return false;
        m_socket.write(QByteArray(1, char(1))); // shared
        const QByteArray init = read(24);
        if (init.size() != 24)
            return false;
        width = qFromBigEndian<quint16>(init.constData());
        height = qFromBigEndian<quint16>(init.constData() + 2);
        m_bytesPerPixel = quint8(init.at(4)) / 8;
        read(qFromBigEndian<quint32>(init.constData() + 20)); // the desktop's name
        // Raw pixels only.
        m_socket.write(QByteArray::fromHex("0200000100000000"));
        return m_bytesPerPixel > 0;
    }

    // How many different colours the whole screen shows now.
    size_t colours()
    {
        QByteArray request = QByteArray::fromHex("03000000000000000000");
        qToBigEndian<quint16>(quint16(width), request.data() + 6);
        qToBigEndian<quint16>(quint16(height), request.data() + 8);
        m_socket.write(request);
        std::set<QByteArray> seen;
        const QByteArray header = read(4);
        if (header.size() != 4 || header.at(0) != 0)
            return 0;
        for (int r = qFromBigEndian<quint16>(header.constData() + 2); r > 0; --r) {
            const QByteArray rect = read(12);
            if (rect.size() != 12 || qFromBigEndian<qint32>(rect.constData() + 8) != 0)
                return 0;
            const qint64 pixels = qint64(qFromBigEndian<quint16>(rect.constData() + 4)) * qFromBigEndian<quint16>(rect.constData() + 6);
            const QByteArray data = read(pixels * m_bytesPerPixel);
            for (qint64 i = 0; i + m_bytesPerPixel <= data.size() && seen.size() < 1000; i += m_bytesPerPixel * 7)
                seen.insert(data.mid(i, m_bytesPerPixel));
        }
        return seen.size();
    }

    void pointerAt(int x, int y)
    {
        QByteArray event = QByteArray::fromHex("050000000000");
        qToBigEndian<quint16>(quint16(x), event.data() + 2);
        qToBigEndian<quint16>(quint16(y), event.data() + 4);
        m_socket.write(event);
    }

    void key(quint32 keysym)
    {
        for (const char down : {char(1), char(0)}) {
            QByteArray event = QByteArray::fromHex("0400000000000000");
            event[1] = down;
            qToBigEndian<quint32>(keysym, event.data() + 4);
            m_socket.write(event);
        }
        m_socket.flush();
    }

    int width = 0, height = 0;

private:
    QByteArray read(qint64 size)
    {
        QByteArray data;
        const QDeadlineTimer deadline(30000);
        while (data.size() < size && !deadline.hasExpired()) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(int(deadline.remainingTime())))
                break;
            data += m_socket.read(size - data.size());
        }
        return data;
    }

    QTcpSocket m_socket;
    int m_bytesPerPixel = 0;
};

TEST(HeadlessScreen, IsServedOverVncOnLoopbackOnlyAndTakesTheKeyboard)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QDL_DATABASE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("etc")));
    QProcess screen;
    screen.setProcessEnvironment(env);
    screen.setReadChannel(QProcess::StandardError); // where the script says where it serves
    screen.start(QStringLiteral("bash"), {qEnvironmentVariable("QDL_SOURCE_DIR") + QStringLiteral("/scripts/vncscreen.sh"),
                                          qEnvironmentVariable("QDL_BUILD_DIR") + QStringLiteral("/bin/qdl-host")});
    const auto end = qScopeGuard([&screen] {
        if (screen.state() != QProcess::NotRunning) {
            screen.kill();
            screen.waitForFinished();
        }
    });

    static const QRegularExpression served(QStringLiteral("Screen served over VNC on 127\\.0\\.0\\.1:(\\d+)"));
    QString said;
    QRegularExpressionMatch match;
    const QDeadlineTimer deadline(60000);
    while (!(match = served.match(said)).hasMatch() && screen.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        screen.waitForReadyRead(int(deadline.remainingTime()));
        said += QString::fromUtf8(screen.readAllStandardError());
    }
    ASSERT_TRUE(match.hasMatch()) << said.toStdString();
    const int port = match.captured(1).toInt();
    EXPECT_EQ(listenersOn(port), QStringList{QStringLiteral("0100007F")});
    // Made on first use and said once.
    static const QRegularExpression made(QStringLiteral("VNC password: ([A-Za-z0-9]{8}) "));
    const QRegularExpressionMatch password = made.match(said);
    ASSERT_TRUE(password.hasMatch()) << said.toStdString();

    VncViewer viewer;
    ASSERT_TRUE(viewer.connect(port, password.captured(1).toLatin1()));
    EXPECT_EQ(QSize(viewer.width, viewer.height), QSize(1024, 768));
    // The screen is drawn once the demo database is made: many colours, not
    // the empty black screen.
    size_t colours = 0;
    const QDeadlineTimer drawn(60000);
    while ((colours = viewer.colours()) < 20 && !drawn.hasExpired()) {
    }
    EXPECT_GE(colours, 20u);

    // Esc on the form is its leave command: the program ends, and the
    // script with it.
    viewer.pointerAt(viewer.width / 2, viewer.height / 2);
    viewer.key(0xff1b);
    ASSERT_TRUE(screen.waitForFinished(30000)) << "the screen did not leave on Esc";
    EXPECT_EQ(screen.exitCode(), 0) << screen.readAllStandardError().toStdString();
}

} // namespace

QDL_TEST_MAIN()
