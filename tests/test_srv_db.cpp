// The database underneath the services: connection strings and the session,
// creating the tables and demo rows.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <tuple>

#include "Srv_qdl00005.h"
#include "adoconnection.h"
#include "connection.h"
#include "connectionstring.h"
#include "dbfixture.h"
#include "demodb.h"
#include "errors.h"
#include "statements.h"
#include "testmain.h"

namespace {

// --- Connection strings ------------------------------------------------------

TEST(ConnectionString, PostgresUriIsDecoded)
{
    const ConnectionString cs =
        ConnectionString::parse("postgresql://us%40er:p%3Ass%20w@db.example:6543/nome%20db?sslmode=disable");
    EXPECT_EQ(cs.backend(), ConnectionString::Backend::Postgres);
    EXPECT_FALSE(cs.isSqlite());
    EXPECT_EQ(cs.value("user"), QByteArray("us@er"));
    EXPECT_EQ(cs.value("password"), QByteArray("p:ss w"));
    EXPECT_EQ(cs.value("host"), QByteArray("db.example"));
    EXPECT_EQ(cs.value("port"), QByteArray("6543"));
    EXPECT_EQ(cs.value("dbname"), QByteArray("nome db"));
    EXPECT_EQ(cs.value("sslmode"), QByteArray("disable"));
    // The session's wait limit travels as a server option beside the URL's own.
    const auto parameters = cs.postgresParameters(30000);
    const auto given = [&](const char* key) {
        QByteArrayList values;
        for (const auto& [k, v] : parameters) {
            if (k == key)
                values << v;
        }
        return values;
    };
    EXPECT_EQ(given("sslmode"), QByteArrayList({"disable"}));
    EXPECT_EQ(given("password"), QByteArrayList({"p:ss w"}));
    EXPECT_EQ(given("options"), QByteArrayList({"-c statement_timeout=30000"}));

    // A host in the query (a socket folder) stands for the URI's own; no
    // port means libpq's default.
    const ConnectionString other = ConnectionString::parse("postgres://outro@localhost/base?host=/var/run/postgresql");
    EXPECT_EQ(other.backend(), ConnectionString::Backend::Postgres);
    EXPECT_EQ(other.value("user"), QByteArray("outro"));
    EXPECT_EQ(other.value("host"), QByteArray("/var/run/postgresql"));
    EXPECT_TRUE(other.value("port").isEmpty());
    EXPECT_EQ(other.value("dbname"), QByteArray("base"));
}

TEST(ConnectionString, UnknownFormIsRefusedWithoutShowingPassword)
{
    try {
        (void)ConnectionString::parse("mysql://user:segredo@host/db");
        FAIL() << "accepted";
    } catch (const EQdlError& e) {
        EXPECT_FALSE(e.message().contains(QLatin1String("segredo"))) << e.what();
    }
    EXPECT_THROW((void)ConnectionString::parse("sqlite:"), EQdlError);
    // Nor does the connection open on them.
    TADOConnection c;
    c.ConnectionString = QStringLiteral("mysql://user:segredo@host/db");
    try {
        c.setConnected(true);
        ADD_FAILURE() << "opened";
    } catch (const EQdlError& e) {
        EXPECT_FALSE(e.message().contains(QLatin1String("segredo"))) << e.what();
    }
    EXPECT_FALSE(c.Connected());
}

TEST(ConnectionString, OverrideThenEnvironmentThenDefault)
{
    const QByteArray saved = qgetenv("QDL_DATABASE");
    qunsetenv("QDL_DATABASE");
    setConnectionStringOverride(QString());
    EXPECT_EQ(_GetStringConexQdl(QString()), QStringLiteral("sqlite:") + defaultDatabasePath());
    EXPECT_TRUE(defaultDatabasePath().endsWith(QLatin1String("/quadrel/qdl-demo.db")));
    qputenv("QDL_DATABASE", "sqlite:/tmp/do-ambiente.db");
    EXPECT_EQ(_GetStringConexQdl(QString()), QStringLiteral("sqlite:/tmp/do-ambiente.db"));
    setConnectionStringOverride("sqlite:/tmp/da-linha.db");
    EXPECT_EQ(_GetStringConexQdl(QString()), QStringLiteral("sqlite:/tmp/da-linha.db"));
    setConnectionStringOverride(QString());
    if (saved.isNull())
        qunsetenv("QDL_DATABASE");
    else
        qputenv("QDL_DATABASE", saved);
}

TEST(ConnectionString, MissingSqliteFileIsAnErrorAndIsNotCreated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("nao-existe.db");
    setConnectionStringOverride(QStringLiteral("sqlite:") + path);
    rdmConfMesa = new TrdmConfMesa();
    try {
        rdmConfMesa->adcConfigMesa->setConnected(true);
        ADD_FAILURE() << "opened a missing database";
    } catch (const EQdlError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Banco de dados não encontrado: ") + path);
    }
    EXPECT_FALSE(rdmConfMesa->adcConfigMesa->Connected());
    // A service on the unopened module answers error text, code 0.
    ServiceResult r;
    EXPECT_EQ(getLoja("9999", "00001", r), 0);
    EXPECT_TRUE(r.isError());
    delete rdmConfMesa;
    EXPECT_EQ(rdmConfMesa, nullptr);
    setConnectionStringOverride(QString());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ConnectionString, SqlitePathWithSpacesAndSigns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("pasta com espaço/bánco #1?.db");
    createQdlDatabaseAt(QStringLiteral("sqlite:") + path, true);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_THROW(createQdlDatabaseAt(QStringLiteral("sqlite:") + path, true), EQdlError);
    EXPECT_TRUE(QFile::exists(path));

    setConnectionStringOverride(QStringLiteral("sqlite:") + path);
    rdmConfMesa = new TrdmConfMesa();
    rdmConfMesa->adcConfigMesa->setConnected(true);
    ServiceResult r;
    ASSERT_EQ(getLoja("9999", "00001", r), 0);
    ASSERT_TRUE(r.isPacket()) << r.toText().toStdString();
    EXPECT_EQ(r.toPacket().rows.size(), 1);
    delete rdmConfMesa;
    setConnectionStringOverride(QString());
    // Nothing beside it: the URI did not create a second file.
    EXPECT_EQ(QDir(dir.filePath("pasta com espaço")).entryList({"*.db"}, QDir::Files).size(), 1);
}

TEST(PositionalSql, NumbersEachNameOnceAndLeavesCastsAndQuotesAlone)
{
    QStringList names;
    const QString sql = qdl::positionalSql(
        QStringLiteral("SELECT ':P_A' AS \"x:P_B\", CAST(:P_A AS INTEGER)::text, :P_B2 FROM T "
                       "WHERE A = :P_A AND B = :P_B2 OR C = :_c1"),
        &names);
    EXPECT_EQ(sql, QStringLiteral("SELECT ':P_A' AS \"x:P_B\", CAST($1 AS INTEGER)::text, $2 FROM T "
                                  "WHERE A = $1 AND B = $2 OR C = $3"));
    EXPECT_EQ(names, QStringList({"P_A", "P_B2", "_c1"}));
}

// --- Tables and demo rows (both databases) ------------------------------------

// The tables the database holds, as the database lists them.
QStringList tableNames(const TestDatabase& db)
{
    SqlQuery q(db.openCheckConnection());
    const QString sql = db.isSqlite()
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
        : QStringLiteral("SELECT table_name FROM information_schema.tables "
                         "WHERE table_schema NOT IN ('pg_catalog', 'information_schema')");
    QStringList names;
    if (!q.exec(sql)) {
        ADD_FAILURE() << errorText(q.lastError());
        return names;
    }
    while (q.next())
        names << q.value(0).toString();
    q.finish();
    return names;
}

class SrvDatabase : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        QDL_REQUIRE_BACKEND(GetParam());
        db = TestDatabase::create(GetParam());
    }
    void TearDown() override { db.drop(); }
    TestDatabase db;
};

TEST_P(SrvDatabase, CreatingAgainIsRefusedAndChangesNothing)
{
    const int mesas = db.countRows("SELECT COUNT(*) FROM MESA");
    TADOConnection& c = db.openCheckConnection();
    try {
        createQdlDatabase(c, true);
        FAIL() << "created twice";
    } catch (const EDatabaseError& e) {
        FAIL() << "database error instead of the clear refusal: " << e.what();
    } catch (const EQdlError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("já contém as tabelas"))) << e.what();
    }
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM MESA"), mesas);
}

TEST_P(SrvDatabase, FailedCreationLeavesNoTable)
{
    const QStringList before = tableNames(db);
    for (const char* t : {"ITMENUCONFTE", "CONFTELA", "MESA", "SALA", "LOJA"})
        ASSERT_TRUE(before.contains(QLatin1String(t), Qt::CaseInsensitive)) << t;
    for (const char* t : {"ITMENUCONFTE", "CONFTELA", "MESA", "SALA", "LOJA"})
        db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    // A table under the name of one of the indexes makes the script fail
    // half-way.
    db.exec("CREATE TABLE IX_MESA_SALA (X INTEGER)");
    TADOConnection& c = db.openCheckConnection();
    EXPECT_THROW(createQdlDatabase(c, true), EDatabaseError);
    EXPECT_FALSE(c.InTransaction());
    const QStringList tables = tableNames(db);
    EXPECT_TRUE(tables.contains(QLatin1String("IX_MESA_SALA"), Qt::CaseInsensitive)) << tables.join(u' ').toStdString();
    for (const char* t : {"ITMENUCONFTE", "CONFTELA", "MESA", "SALA", "LOJA"})
        EXPECT_FALSE(tables.contains(QLatin1String(t), Qt::CaseInsensitive)) << t;
}

TEST_P(SrvDatabase, DemoRowsHaveTheShapesTheScreenWrites)
{
    EXPECT_GE(db.countRows("SELECT COUNT(*) FROM MESA WHERE CDFILIAL = '9999' AND CDLOJA = '00001'"), 60);
    EXPECT_GT(db.countRows("SELECT COUNT(*) FROM MESA WHERE CDFILIAL = '9999' AND CDLOJA = '01'"), 0);
    EXPECT_GE(db.countRows("SELECT COUNT(*) FROM SALA WHERE CDFILIAL = '9999' AND IDSITSALA = 'A'"), 5);
    EXPECT_GE(db.countRows("SELECT COUNT(*) FROM SALA WHERE CDFILIAL = '9999' AND IDSITSALA <> 'A'"), 1);
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM SALA WHERE LENGTH(CDSALA) > 5"), 0);
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM CONFTELA WHERE CDFILIAL = '9999' AND NRCONFTELA = '00001' "
                           "AND CDLOJA = '00001'"),
              1);
    // Each store's default table is a real table.
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM LOJA L, MESA M WHERE L.CDFILIAL = '9999' AND "
                           "M.CDFILIAL = L.CDFILIAL AND M.CDLOJA = L.CDLOJA AND M.NRMESA = L.NRMESAPADRAO"),
              2);
    for (const char* st : {"D", "O", "S"})
        EXPECT_GT(db.countRows(QStringLiteral("SELECT COUNT(*) FROM MESA WHERE IDSTMESAAUX = '%1'").arg(st)), 0)
            << st;
    EXPECT_GT(db.countRows("SELECT COUNT(*) FROM MESA WHERE IDSTMESA <> 'A'"), 0);

    // Area rows: type 4 on page 1, no parent, an active area.
    const int areas = db.countRows("SELECT COUNT(*) FROM ITMENUCONFTE WHERE IDTPBUTTON = '4'");
    EXPECT_GE(areas, 2);
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM ITMENUCONFTE I, SALA S WHERE I.IDTPBUTTON = '4' AND "
                           "I.NRPGCONFTELA = '1' AND I.IDTPBUTONAUX = '0' AND I.NRBUTTONAUX = '0' AND "
                           "I.NRPGCONFTAUX = '0' AND S.CDFILIAL = I.CDFILIAL AND S.CDSALA = I.CDIDENTBUTON AND "
                           "S.IDSITSALA = 'A' AND I.DSBUTTON = S.NMSALA"),
              areas);
    // Table rows: type 3 under an existing area button, a table of that area.
    const int tables = db.countRows("SELECT COUNT(*) FROM ITMENUCONFTE WHERE IDTPBUTTON = '3'");
    EXPECT_GE(tables, 8);
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM ITMENUCONFTE T, ITMENUCONFTE A, MESA M WHERE T.IDTPBUTTON = '3' "
                           "AND T.IDTPBUTONAUX = '4' AND T.NRPGCONFTAUX = '1' AND A.CDFILIAL = T.CDFILIAL AND "
                           "A.NRCONFTELA = T.NRCONFTELA AND A.IDTPBUTTON = '4' AND A.NRBUTTON = T.NRBUTTONAUX AND "
                           "M.CDFILIAL = T.CDFILIAL AND M.CDLOJA = '00001' AND M.NRMESA = T.CDIDENTBUTON AND "
                           "M.CDSALA = A.CDIDENTBUTON"),
              tables);
    EXPECT_GT(db.countRows("SELECT COUNT(*) FROM ITMENUCONFTE WHERE IDTPBUTTON = '3' AND NRPGCONFTELA = '2'"), 0);
    EXPECT_GT(db.countRows("SELECT COUNT(*) FROM ITMENUCONFTE WHERE NRCOLORBACK <> 11571344"), 0);

    const QString text = describeQdlDatabase(db.openCheckConnection());
    EXPECT_TRUE(text.contains(QStringLiteral("MESA: %1 linha(s)").arg(db.countRows("SELECT COUNT(*) FROM MESA"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Salão Principal"))) << text.toStdString();
}

TEST_P(SrvDatabase, ColourColumnsRefuseText)
{
    SqlQuery q(db.openCheckConnection());
    EXPECT_FALSE(q.exec("UPDATE ITMENUCONFTE SET NRCOLORBACK = 'verde' WHERE IDTPBUTTON = '4'"));
    EXPECT_FALSE(q.exec("UPDATE ITMENUCONFTE SET NRCOLORTEXT = '' WHERE IDTPBUTTON = '4'"));
    EXPECT_TRUE(q.exec("UPDATE ITMENUCONFTE SET NRCOLORTEXT = '42' WHERE IDTPBUTTON = '4' AND NRBUTTON = '01'"))
        << errorText(q.lastError());
    q.finish();
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM ITMENUCONFTE WHERE NRCOLORTEXT = 42"), 1);
}

// --- Statements of the data layer -------------------------------------------

class AdoStatement : public SrvDatabase {
protected:
    void SetUp() override
    {
        SrvDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db.exec("CREATE TABLE QDL_T (K VARCHAR(10) PRIMARY KEY, N NUMERIC(12, 2), T VARCHAR(40))");
        connection.ConnectionString = db.ownerConnectionString; // a scratch table of its own
        connection.setConnected(true);
    }

    std::unique_ptr<TADOQuery> prepare(const char* sql)
    {
        DbError error;
        auto q = connection.prepare(QString::fromUtf8(sql), error);
        EXPECT_TRUE(q) << sql << ": " << errorText(error);
        return q;
    }

    TADOConnection connection;
};

TEST_P(AdoStatement, BindsByNameAndReadsTextNumbersAndNull)
{
    auto insert = prepare("INSERT INTO QDL_T (K, N, T) VALUES (:K, :N, :T)");
    ASSERT_TRUE(insert);
    const QString accents = QStringLiteral("Área VIP — ação ñ €");
    for (const auto& [k, n, t] : {std::tuple{"a", 7.0, accents}, std::tuple{"b", 2.5, QString()},
                                   std::tuple{"c", -1.0, QStringLiteral("")}}) {
        insert->bindText(":K", QString::fromLatin1(k));
        insert->bindNumber(":N", n);
        insert->bindText(":T", t.isNull() ? QStringLiteral("x") : t);
        ASSERT_TRUE(insert->exec()) << errorText(insert->lastError());
        EXPECT_EQ(insert->numRowsAffected(), 1);
        insert->finish();
    }
    db.exec("UPDATE QDL_T SET T = NULL WHERE K = 'b'");

    // :K twice is one parameter.
    auto select = prepare("SELECT K AS Chave, N, T FROM QDL_T WHERE K = :K OR T = :K || 'z' ORDER BY K");
    ASSERT_TRUE(select);
    ASSERT_TRUE(select->exec()) << errorText(select->lastError()); // unbound: no row
    EXPECT_FALSE(select->next());
    select->finish();
    EXPECT_EQ(select->columnCount(), 3);
    EXPECT_EQ(select->columnIndex(QStringLiteral("CHAVE")), 0);
    EXPECT_EQ(select->columnIndex(QStringLiteral("t")), 2);
    EXPECT_EQ(select->columnIndex(QStringLiteral("X")), -1);

    const auto row = [&](const char* key) {
        select->bindText(":K", QString::fromLatin1(key));
        EXPECT_TRUE(select->exec()) << errorText(select->lastError());
        QVariantList values;
        if (select->next()) {
            for (int i = 0; i < 3; ++i)
                values << select->value(i);
            EXPECT_FALSE(select->next());
        }
        select->finish();
        return values;
    };
    const QVariantList a = row("a");
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0].metaType().id(), QMetaType::QString);
    EXPECT_EQ(a[1].metaType().id(), QMetaType::Double);
    EXPECT_EQ(a[1].toDouble(), 7.0);
    EXPECT_EQ(a[2].toString(), accents);
    const QVariantList b = row("b");
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[1].toDouble(), 2.5);
    EXPECT_TRUE(b[2].isNull());
    const QVariantList c = row("c");
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[2].toString(), QString());
    EXPECT_FALSE(c[2].isNull());
    EXPECT_TRUE(row("zz").isEmpty());

    auto update = prepare("UPDATE QDL_T SET N = N + 1 WHERE K <> :K");
    ASSERT_TRUE(update);
    update->bindText(":K", QStringLiteral("a"));
    ASSERT_TRUE(update->exec());
    EXPECT_EQ(update->numRowsAffected(), 2);
    update->finish();
}

TEST_P(AdoStatement, RunsAgainAfterTheDatabaseRefusedIt)
{
    auto insert = prepare("INSERT INTO QDL_T (K, N, T) VALUES (:K, 1, 'x')");
    ASSERT_TRUE(insert);
    insert->bindText(":K", QStringLiteral("a"));
    ASSERT_TRUE(insert->exec());
    insert->finish();

    insert->bindText(":K", QStringLiteral("a"));
    EXPECT_FALSE(insert->exec());
    const DbError refused = insert->lastError();
    EXPECT_TRUE(refused.isValid());
    EXPECT_EQ(refused.kind(), DbError::Kind::Constraint) << errorText(refused);
    EXPECT_FALSE(refused.message().isEmpty());
    EXPECT_FALSE(refused.code().isEmpty());
    insert->finish();
    // Outside a transaction the refusal leaves none open behind it.
    EXPECT_FALSE(connection.InTransaction());

    insert->bindText(":K", QStringLiteral("b"));
    EXPECT_TRUE(insert->exec()) << errorText(insert->lastError());
    insert->finish();
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM QDL_T"), 2);

    // A transaction ends cleanly after a refused write inside it.
    connection.BeginTrans();
    insert->bindText(":K", QStringLiteral("b"));
    EXPECT_FALSE(insert->exec());
    insert->finish();
    connection.RollbackTrans();
    EXPECT_FALSE(connection.InTransaction());
    connection.BeginTrans();
    insert->bindText(":K", QStringLiteral("c"));
    EXPECT_TRUE(insert->exec()) << errorText(insert->lastError());
    insert->finish();
    connection.CommitTrans();
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM QDL_T"), 3);
}

TEST_P(AdoStatement, ClosingEndsTheStatements)
{
    auto select = prepare("SELECT K FROM QDL_T WHERE K = :K");
    auto insert = prepare("INSERT INTO QDL_T (K) VALUES (:K)");
    ASSERT_TRUE(select && insert);
    insert->bindText(":K", QStringLiteral("a"));
    ASSERT_TRUE(insert->exec());
    insert->finish();
    select->bindText(":K", QStringLiteral("a"));
    ASSERT_TRUE(select->exec());
    ASSERT_TRUE(select->next()); // left open on purpose

    connection.BeginTrans();
    connection.setConnected(false);
    EXPECT_FALSE(connection.InTransaction());
    // Run after the close, they answer an error (on SQLite a statement left
    // unfinalized would still run: the handle could not close).
    select->bindText(":K", QStringLiteral("a"));
    EXPECT_FALSE(select->exec());
    EXPECT_TRUE(select->lastError().isValid());
    EXPECT_FALSE(select->next());
    select->finish();
    insert.reset();
    select.reset();
}

TEST_P(AdoStatement, AParameterTheStatementDoesNotHaveIsAnError)
{
    auto select = prepare("SELECT K FROM QDL_T WHERE K = :K");
    ASSERT_TRUE(select);
    select->bindText(":P_K", QStringLiteral("a"));
    EXPECT_FALSE(select->exec());
    EXPECT_TRUE(select->lastError().message().contains(QLatin1String(":P_K"))) << errorText(select->lastError());
    select->finish();
    select->bindText(":K", QStringLiteral("a"));
    EXPECT_TRUE(select->exec());
}

INSTANTIATE_TEST_SUITE_P(Db, AdoStatement, ::testing::ValuesIn(testBackends()), backendName);

TEST_P(AdoStatement, TheHandleSaysWhetherATransactionIsOpen)
{
    // A transaction begun behind the connection's back is seen all the same.
    auto begin = prepare(connection.isSqlite() ? "BEGIN IMMEDIATE" : "BEGIN");
    ASSERT_TRUE(begin);
    ASSERT_TRUE(begin->exec()) << errorText(begin->lastError());
    begin->finish();
    EXPECT_TRUE(connection.InTransaction());
    connection.RollbackTrans();
    EXPECT_FALSE(connection.InTransaction());
    // Nothing open: a rollback is no error.
    EXPECT_NO_THROW(connection.RollbackTrans());

    connection.BeginTrans();
    auto insert = prepare("INSERT INTO QDL_T (K) VALUES (:K)");
    insert->bindText(":K", QStringLiteral("x"));
    ASSERT_TRUE(insert->exec());
    insert->finish();
    EXPECT_TRUE(connection.InTransaction());
    connection.CommitTrans();
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM QDL_T"), 1);
}

// How every statement reaches its rows is tested on a chain of branches in
// test_srv_plans.cpp.

// Scripts run through the database's own script execution: semicolons in
// literals, quoted names, comments and trigger or function bodies are its
// business; the first statement it refuses stops the script.
TEST_P(SrvDatabase, AScriptRunsWholeAndStopsAtTheFirstRefusal)
{
    TADOConnection& c = db.openCheckConnection();
    const QString trigger = db.isSqlite()
        ? QStringLiteral("CREATE TRIGGER QDL_S_T AFTER INSERT ON QDL_S BEGIN "
                         "INSERT INTO QDL_S_LOG VALUES ('seen; ' || NEW.A); END;\n")
        : QStringLiteral("CREATE FUNCTION QDL_S_F() RETURNS trigger AS $body$ BEGIN "
                         "INSERT INTO QDL_S_LOG VALUES ('seen; ' || NEW.A); RETURN NEW; END $body$ LANGUAGE plpgsql;\n"
                         "CREATE TRIGGER QDL_S_T AFTER INSERT ON QDL_S FOR EACH ROW EXECUTE FUNCTION QDL_S_F();\n");
    c.runScript(QStringLiteral("-- a comment; with a semicolon\n"
                               "CREATE TABLE QDL_S (A VARCHAR(20), \"odd;name\" INTEGER);\n"
                               "CREATE TABLE QDL_S_LOG (T VARCHAR(40));\n")
                    + trigger
                    + QStringLiteral("/* block; comment */ INSERT INTO QDL_S VALUES ('a;b', 1);\n"
                                     "INSERT INTO QDL_S VALUES ('it''s; fine', 2)"),
                QStringLiteral("test script"));
    EXPECT_EQ(db.scalar("SELECT A FROM QDL_S WHERE \"odd;name\" = 1"), QStringLiteral("a;b"));
    EXPECT_EQ(db.scalar("SELECT A FROM QDL_S WHERE \"odd;name\" = 2"), QStringLiteral("it's; fine"));
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM QDL_S_LOG WHERE T LIKE 'seen; %'"), 2);

    try {
        c.runScript(QStringLiteral("INSERT INTO QDL_S VALUES ('before', 3); INSERT INTO NO_SUCH_TABLE VALUES (1); "
                                   "INSERT INTO QDL_S VALUES ('after', 4);"),
                    QStringLiteral("second script"));
        FAIL() << "a refused statement passed";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("second script"))) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("no_such_table"), Qt::CaseInsensitive))
            << e.what();
    }
    EXPECT_EQ(db.countRows("SELECT COUNT(*) FROM QDL_S WHERE A = 'after'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, SrvDatabase, ::testing::ValuesIn(testBackends()), backendName);

} // namespace

QDL_TEST_MAIN()
