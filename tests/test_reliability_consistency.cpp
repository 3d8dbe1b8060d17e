// The layout check (`qdl-host --check`): every broken rule is found and
// named, a sound layout passes, and the program's exit status tells the
// three outcomes apart. On SQLite and PostgreSQL.

#include <QProcess>
#include <limits>

#include "consistency.h"
#include "formfixture.h"
#include "testmain.h"

namespace {

class ConsistencyTest : public FormTest {
protected:
    LayoutReport check()
    {
        TADOConnection& c = db->openCheckConnection();
        return checkLayout(c);
    }
    static QString texts(const LayoutReport& r)
    {
        QStringList l;
        for (const LayoutProblem& p : r.problems)
            l << p.text;
        return l.join(QLatin1Char('\n'));
    }
    bool mentions(const LayoutReport& r, LayoutFault fault, const QString& part)
    {
        for (const LayoutProblem& p : r.problems)
            if (p.fault == fault && p.text.contains(part))
                return true;
        return false;
    }
    // A database from before the unique key, where a table could be placed twice.
    void dropUniqueKey()
    {
        if (db->isPostgres()) {
            exec("ALTER TABLE ITMENUCONFTE DROP CONSTRAINT UK_ITMENUCONFTE_IDENT");
        } else {
            exec("CREATE TABLE ITMENUCONFTE_COPY AS SELECT * FROM ITMENUCONFTE");
            exec("DROP TABLE ITMENUCONFTE");
            exec("ALTER TABLE ITMENUCONFTE_COPY RENAME TO ITMENUCONFTE");
        }
    }
    struct Run {
        int status = -1;
        QString out;
    };
    Run runCheck(const QString& connectionString, const QStringList& more = {QStringLiteral("--check")})
    {
        QProcess p;
        p.start(qEnvironmentVariable("QDL_BUILD_DIR") + QStringLiteral("/bin/qdl-host"),
                QStringList{QStringLiteral("--lang"), QStringLiteral("pt"), QStringLiteral("--database"), connectionString} + more);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "qdl-host --check did not finish";
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput())};
    }
};

TEST_P(ConsistencyTest, ASoundLayoutPassesWithTablesOfEveryStoreAndPage)
{
    exec("INSERT INTO LOJA (CDFILIAL, CDLOJA, NRMESAPADRAO) VALUES ('9999', '01', NULL)");
    exec("INSERT INTO MESA (CDFILIAL, CDLOJA, NRMESA, CDSALA, NMMESA, IDSTMESA, IDSTMESAAUX) "
         "VALUES ('9999', '01', '40', 'VAR', 'Mesa 40', 'A', 'D')");
    placeArea("01", "SAL", "Salão");
    placeArea("18", "VAR", "Varanda");
    placeTable("01", "1", "01", "1", "Mesa 1");
    placeTable("48", "3", "01", "2", "Mesa 2");
    placeTable("07", "10", "01", "3", "Mesa 3");
    placeTable("02", "1", "18", "40", "Mesa 40"); // a table of another store of the branch
    // A second configuration may hold the same area and table again.
    exec("INSERT INTO CONFTELA (CDFILIAL, NRCONFTELA, CDLOJA) VALUES ('9999', '00002', '00001')");
    exec("INSERT INTO ITMENUCONFTE (CDFILIAL, NRCONFTELA, IDTPBUTTON, NRBUTTON, CDIDENTBUTON, DSBUTTON, NRCOLORTEXT, "
         "NRCOLORBACK, DSMESSAGEBUT, IDTPBUTONAUX, NRBUTTONAUX, NRPGCONFTELA, NRPGCONFTAUX) VALUES "
         "('9999', '00002', '4', '01', 'SAL', 'Salão', 0, 0, '', '0', '0', '1', '0'), "
         "('9999', '00002', '3', '01', '1', 'Mesa 1', 0, 0, '', '4', '01', '1', '1')");

    const LayoutReport r = check();
    EXPECT_TRUE(r.clean()) << texts(r).toStdString();
    EXPECT_EQ(r.buttons, 8);
    EXPECT_EQ(r.configurations, 2);
}

TEST_P(ConsistencyTest, EachBrokenRuleIsListedWithTheButtonThatBreaksIt)
{
    exec("INSERT INTO MESA (CDFILIAL, CDLOJA, NRMESA, CDSALA, NMMESA, IDSTMESA, IDSTMESAAUX) VALUES "
         "('9999', '00001', '7', 'SAL', 'Mesa 7', 'A', 'D'), ('9999', '00001', '8', 'SAL', 'Mesa 8', 'A', 'D')");
    placeArea("01", "SAL", "Salão");
    placeArea("02", "VAR", "Varanda");
    placeTable("01", "1", "01", "1", "Mesa 1");  // sound
    placeTable("02", "2", "05", "2", "Mesa 2");  // under area button 05, which is not stored
    placeTable("03", "1", "02", "3", "Mesa 3");  // table of SAL under the VAR button
    placeTable("4", "1", "01", "4", "Mesa 4");   // button number cut to one digit
    placeTable("49", "1", "01", "5", "Mesa 5");  // no table button 49 on the screen
    placeTable("06", "01", "01", "6", "Mesa 6"); // page with a leading zero
    placeTable("07", "0", "01", "7", "Mesa 7");  // page 0
    placeTable("08", "", "01", "8", "Mesa 8");   // page cut away
    insertButton({"3", "09", "1", "4", "1", "1", "12", "V 12"});   // parent number cut
    insertButton({"3", "10", "1", "0", "0", "0", "20", "T 20"});   // a table with an area's parent columns
    placeArea("19", "TER", "Terraço");           // no area button 19
    placeArea("03", "ZZZ", "Sumida");            // area code that names no SALA row
    placeTable("11", "1", "01", "777", "Fantasma"); // table code that names no MESA row
    insertButton({"4", "04", "2", "0", "0", "0", "INA", "Inativa"}); // an area on page 2
    // A sound button of a configuration without its CONFTELA row.
    exec("INSERT INTO ITMENUCONFTE (CDFILIAL, NRCONFTELA, IDTPBUTTON, NRBUTTON, CDIDENTBUTON, DSBUTTON, NRCOLORTEXT, "
         "NRCOLORBACK, DSMESSAGEBUT, IDTPBUTONAUX, NRBUTTONAUX, NRPGCONFTELA, NRPGCONFTAUX) VALUES "
         "('9999', '00009', '4', '01', 'SAL', 'Salão', 0, 0, '', '0', '0', '1', '0')");

    const LayoutReport r = check();
    const QString all = texts(r);
    EXPECT_TRUE(mentions(r, LayoutFault::MissingParent, "botão de mesa \"02\", página \"2\"")) << all.toStdString();
    EXPECT_TRUE(mentions(r, LayoutFault::MissingParent, "o botão de ambiente \"05\" não existe"));
    EXPECT_TRUE(mentions(r, LayoutFault::WrongArea, "botão de mesa \"03\"")) << all.toStdString();
    EXPECT_TRUE(mentions(r, LayoutFault::WrongArea, "\"SAL\""));
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "botão de mesa \"4\""));
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "botão de mesa \"49\""));
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "a página \"01\""));
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "a página \"0\""));
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "a página \"\""));
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "botão de mesa \"09\""));
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "botão de mesa \"10\""));
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "botão de ambiente \"19\""));
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "página \"2\" em vez de \"1\""));
    EXPECT_TRUE(mentions(r, LayoutFault::UnknownCode, "o ambiente \"ZZZ\" não existe"));
    EXPECT_TRUE(mentions(r, LayoutFault::UnknownCode, "a mesa \"777\" não existe"));
    // Exactly these: the sound rows raise nothing.
    EXPECT_EQ(r.count(LayoutFault::MissingParent), 1) << all.toStdString();
    EXPECT_EQ(r.count(LayoutFault::WrongArea), 1) << all.toStdString();
    EXPECT_EQ(r.count(LayoutFault::CutKey), 9) << all.toStdString();
    EXPECT_EQ(r.count(LayoutFault::UnknownCode), 2) << all.toStdString();
    EXPECT_EQ(r.count(LayoutFault::PlacedTwice), 0);
    ASSERT_EQ(r.count(LayoutFault::NoConfiguration), 1) << all.toStdString();
    EXPECT_TRUE(mentions(r, LayoutFault::NoConfiguration, "configuração 00009: não há linha em CONFTELA"));
}

TEST_P(ConsistencyTest, ATableOrAreaOnTwoButtonsIsFoundWhereNoKeyForbidsIt)
{
    dropUniqueKey();
    placeArea("01", "SAL", "Salão");
    placeArea("02", "SAL", "Salão de novo");
    placeTable("01", "1", "01", "1", "Mesa 1");
    placeTable("05", "4", "01", "1", "Mesa 1 outra vez");
    placeTable("06", "4", "01", "2", "Mesa 2");

    const LayoutReport r = check();
    ASSERT_EQ(r.count(LayoutFault::PlacedTwice), 2) << texts(r).toStdString();
    EXPECT_TRUE(mentions(r, LayoutFault::PlacedTwice, "o ambiente \"SAL\" está em 2 botões"));
    EXPECT_TRUE(mentions(r, LayoutFault::PlacedTwice, "a mesa \"1\" está em 2 botões"));
    EXPECT_TRUE(mentions(r, LayoutFault::PlacedTwice, "botão de mesa \"05\", página \"4\""));
}

TEST_P(ConsistencyTest, TheHostProgramAnswersZeroOneOrTwo)
{
    placeArea("01", "SAL", "Salão");
    placeTable("01", "1", "01", "1", "Mesa 1");
    Run clean = runCheck(db->connectionString);
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString();
    EXPECT_TRUE(clean.out.contains("2 botões em 1 configuração")) << clean.out.toStdString();

    exec("DELETE FROM ITMENUCONFTE WHERE IDTPBUTTON = '4'");
    Run broken = runCheck(db->connectionString);
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.out.contains("o botão de ambiente \"01\" não existe")) << broken.out.toStdString();
    EXPECT_TRUE(broken.out.contains("1 problema encontrado"));

    // A database that cannot be opened or read: 2, and nothing is created.
    QTemporaryDir dir;
    const QString missing = dir.filePath("nada.db");
    Run none = runCheck("sqlite:" + missing);
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.out.contains(missing)) << none.out.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    const Run unreachable = runCheck("postgresql://qdl:segredo@127.0.0.1:1/nada?connect_timeout=5");
    EXPECT_EQ(unreachable.status, 2);
    EXPECT_FALSE(unreachable.out.contains("segredo")) << unreachable.out.toStdString();
    exec("DROP TABLE ITMENUCONFTE");
    Run noTable = runCheck(db->connectionString);
    EXPECT_EQ(noTable.status, 2);
    EXPECT_TRUE(noTable.out.contains("ITMENUCONFTE", Qt::CaseInsensitive)) << noTable.out.toStdString();
}

// The database picks the rows worth reading; these are rows that look sound
// at a glance and are not, or look broken and are not.
TEST_P(ConsistencyTest, RowsCloseToSoundAreJudgedByTheRules)
{
    exec("INSERT INTO MESA (CDFILIAL, CDLOJA, NRMESA, CDSALA, NMMESA, IDSTMESA, IDSTMESAAUX) VALUES "
         "('9999', '00001', '21', 'TER', 'Terraço 21', 'A', 'D'), ('9999', '00001', '22', 'TER', 'Terraço 22', 'A', 'D'), "
         "('9999', '00002', '20', 'SAL', 'Mesa 20', 'A', 'D')"); // 20 stands in SAL of another store too
    placeArea("01", "SAL", "Salão");
    // A second area button 01, with cut parent columns: the table buttons
    // under 01 are judged against it, the last one read, as they always were.
    insertButton({"4", "01", "1", "0", "5", "0", "VAR", "Varanda"});
    placeTable("01", "1", "01", "1", "Mesa 1");
    placeArea("02", "TER", "Terraço");
    placeTable("01", "1", "02", "20", "Terraço 20"); // sound
    placeTable("02", "+2", "02", "21", "Terraço 21");
    placeTable("03", "2 ", "02", "22", "Terraço 22");

    const LayoutReport r = check();
    const QString all = texts(r);
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "colunas do botão pai \"0\"/\"5\"/\"0\" em vez de \"0\"")) << all.toStdString();
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "a página \"+2\"")) << all.toStdString();
    EXPECT_TRUE(mentions(r, LayoutFault::CutKey, "a página \"2 \"")) << all.toStdString();
    EXPECT_TRUE(mentions(r, LayoutFault::WrongArea, "botão de mesa \"01\", página \"1\", sob o botão de ambiente \"01\" (mesa \"1\")"))
        << all.toStdString();
    EXPECT_TRUE(mentions(r, LayoutFault::WrongArea, "o botão \"01\" é do ambiente \"VAR\""));
    EXPECT_FALSE(all.contains("(mesa \"20\")")) << all.toStdString();
    EXPECT_FALSE(all.contains("botão de ambiente \"02\" (ambiente")) << all.toStdString();
    EXPECT_EQ(r.count(LayoutFault::CutKey), 3) << all.toStdString();
    EXPECT_EQ(r.count(LayoutFault::WrongArea), 1) << all.toStdString();
    EXPECT_EQ(r.count(LayoutFault::UnknownCode) + r.count(LayoutFault::MissingParent) + r.count(LayoutFault::PlacedTwice), 0);
}

// A unique index lets the check skip the search for areas and tables placed
// twice only when it forbids them; one on more columns does not.
TEST_P(ConsistencyTest, OnlyAKeyThatForbidsThemSparesTheSearchForTwicePlacedTables)
{
    dropUniqueKey();
    exec("CREATE UNIQUE INDEX UK_ITMENUCONFTE_LARGER ON ITMENUCONFTE (CDFILIAL, NRCONFTELA, IDTPBUTTON, CDIDENTBUTON, NRBUTTON)");
    placeArea("01", "SAL", "Salão");
    placeTable("01", "1", "01", "1", "Mesa 1");
    placeTable("05", "4", "01", "1", "Mesa 1 outra vez");
    EXPECT_EQ(check().count(LayoutFault::PlacedTwice), 1);
}

TEST_P(ConsistencyTest, TheCheckOfOneBranchLeavesTheOtherBranchesOut)
{
    placeArea("01", "SAL", "Salão");
    placeTable("01", "1", "01", "1", "Mesa 1");
    // Branch 0001: an unknown area, and a table under an area button not stored.
    exec("INSERT INTO SALA (CDFILIAL, CDSALA, NMSALA, IDSITSALA) VALUES ('0001', 'SAL', 'Salão', 'A')");
    exec("INSERT INTO MESA (CDFILIAL, CDLOJA, NRMESA, CDSALA, NMMESA, IDSTMESA, IDSTMESAAUX) "
         "VALUES ('0001', '00001', '1', 'SAL', 'Mesa 1', 'A', 'D')");
    exec("INSERT INTO CONFTELA (CDFILIAL, NRCONFTELA, CDLOJA) VALUES ('0001', '00001', '00001'), ('0001', '00002', '00001')");
    exec("INSERT INTO ITMENUCONFTE (CDFILIAL, NRCONFTELA, IDTPBUTTON, NRBUTTON, CDIDENTBUTON, DSBUTTON, NRCOLORTEXT, "
         "NRCOLORBACK, DSMESSAGEBUT, IDTPBUTONAUX, NRBUTTONAUX, NRPGCONFTELA, NRPGCONFTAUX) VALUES "
         "('0001', '00001', '4', '01', 'ZZZ', 'Sumida', 0, 0, '', '0', '0', '1', '0'), "
         "('0001', '00001', '3', '01', '1', 'Mesa 1', 0, 0, '', '4', '02', '1', '1'), "
         "('0001', '00002', '4', '01', 'SAL', 'Salão', 0, 0, '', '0', '0', '1', '0')");

    TADOConnection& c = db->openCheckConnection();
    const LayoutReport all = checkLayout(c);
    EXPECT_EQ(all.buttons, 5);
    EXPECT_EQ(all.problems.size(), 2) << texts(all).toStdString();

    const LayoutReport sound = checkLayout(c, QStringLiteral("9999"));
    EXPECT_TRUE(sound.clean()) << texts(sound).toStdString();
    EXPECT_EQ(sound.buttons, 2);
    EXPECT_EQ(sound.configurations, 1);

    const LayoutReport broken = checkLayout(c, QStringLiteral("0001"));
    EXPECT_EQ(broken.buttons, 3);
    EXPECT_EQ(broken.configurations, 2);
    EXPECT_EQ(texts(broken), texts(all));
    EXPECT_EQ(broken.count(LayoutFault::UnknownCode), 1);
    EXPECT_EQ(broken.count(LayoutFault::MissingParent), 1);
    c.setConnected(false);

    // The owner checks every branch (a terminal role only its own).
    const Run one = runCheck(db->ownerConnectionString, {"--check", "--branch", "9999"});
    EXPECT_EQ(one.status, 0) << one.out.toStdString();
    EXPECT_TRUE(one.out.contains("filial \"9999\": 2 botões em 1 configuração")) << one.out.toStdString();
    const Run other = runCheck(db->ownerConnectionString, {"--check", "--branch=0001"});
    EXPECT_EQ(other.status, 1) << other.out.toStdString();
    EXPECT_TRUE(other.out.contains("o ambiente \"ZZZ\" não existe")) << other.out.toStdString();
    EXPECT_TRUE(other.out.contains("2 problemas encontrados")) << other.out.toStdString();
    const Run none = runCheck(db->ownerConnectionString, {"--check", "--branch", "0002"});
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.out.contains("0 botão em 0 configuração")) << none.out.toStdString();
    if (db->isPostgres()) {
        // The terminal of 9999 is refused another branch, not told it is empty.
        const Run refused = runCheck(db->connectionString, {"--check", "--branch", "0001"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_TRUE(refused.out.contains("é de terminal das filiais 9999 e não pode ler nem mudar a filial \"0001\""))
            << refused.out.toStdString();
    }
    // Without --check, or without a code, --branch is a mistake: said, never a screen.
    EXPECT_EQ(runCheck(db->connectionString, {"--branch", "9999"}).status, 2);
    EXPECT_EQ(runCheck(db->connectionString, {"--check", "--branch="}).status, 2);
}

// A chain's file is read in two halves by branch at once; the report must be
// the one a single read gives, word for word and in the same order, with
// problems of single rows and twice-placed tables on both sides of the split.
TEST_P(ConsistencyTest, AChainReadInTwoHalvesReportsWhatOneReadFinds)
{
    dropUniqueKey();
    placeArea("01", "SAL", "Salão");
    placeArea("02", "SAL", "Salão de novo");
    placeTable("01", "1", "01", "1", "Mesa 1");
    placeTable("05", "4", "01", "1", "Mesa 1 outra vez");
    // Three more branches, each with a row of its own broken and a table on
    // two buttons: 0001 and 0002 fall before the middle, 9999 after.
    for (const char* branch : {"0001", "0002", "5000"}) {
        exec(QStringLiteral("INSERT INTO SALA (CDFILIAL, CDSALA, NMSALA, IDSITSALA) VALUES ('%1', 'SAL', 'Salão', 'A')").arg(branch));
        exec(QStringLiteral("INSERT INTO MESA (CDFILIAL, CDLOJA, NRMESA, CDSALA, NMMESA, IDSTMESA, IDSTMESAAUX) "
                            "VALUES ('%1', '00001', '1', 'SAL', 'Mesa 1', 'A', 'D')").arg(branch));
        exec(QStringLiteral("INSERT INTO ITMENUCONFTE (CDFILIAL, NRCONFTELA, IDTPBUTTON, NRBUTTON, CDIDENTBUTON, DSBUTTON, "
                            "NRCOLORTEXT, NRCOLORBACK, DSMESSAGEBUT, IDTPBUTONAUX, NRBUTTONAUX, NRPGCONFTELA, NRPGCONFTAUX) VALUES "
                            "('%1', '00001', '4', '01', 'SAL', 'Salão', 0, 0, '', '0', '0', '1', '0'), "
                            "('%1', '00001', '4', '02', 'ZZZ', 'Sumida', 0, 0, '', '0', '0', '1', '0'), "
                            "('%1', '00001', '3', '01', '1', 'Mesa 1', 0, 0, '', '4', '01', '1', '1'), "
                            "('%1', '00001', '3', '02', '1', 'Mesa 1 de novo', 0, 0, '', '4', '01', '1', '1')")
                 .arg(branch));
    }
    TADOConnection& c = db->openCheckConnection();
    const LayoutReport once = checkLayout(c, QString(), std::numeric_limits<int>::max());
    const LayoutReport halves = checkLayout(c, QString(), 1);
    c.setConnected(false);
    EXPECT_EQ(once.count(LayoutFault::PlacedTwice), 5) << texts(once).toStdString();
    EXPECT_EQ(once.count(LayoutFault::UnknownCode), 3) << texts(once).toStdString();
    EXPECT_EQ(halves.buttons, once.buttons);
    EXPECT_EQ(halves.configurations, once.configurations);
    EXPECT_EQ(texts(halves), texts(once));
}

} // namespace

QDL_FORM_SUITE(ConsistencyTest);

QDL_TEST_MAIN()
