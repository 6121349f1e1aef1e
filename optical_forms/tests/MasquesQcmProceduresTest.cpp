// The multiple-choice procedures on each database: the answers read back and scored into the
// seats, a blank sheet leaving an absence or an incident as it was, a stray mark refused, and control bytes in the marks refused on
// both databases alike.
#include "BaseBilan.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

class MasquesQcmProceduresTest : public ::testing::TestWithParam<QString>, public BaseBilan {
protected:
    void SetUp() override
    {
        ouvrirBase(GetParam());
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        qcm = db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", faculty.anneeCourante}, {"eeltCode", "Q1"}, {"eentSemestre", 1},
                                                 {"eentSession", 1}, {"eentEpreuve", 1}, {"eentLibelle", "QCM"}, {"eentQcm", "O"},
                                                 {"eentValidite", "O"}, {"eentNoteBase", 20}})
                  .toLongLong();
        // Question 1: box 1 worth 2 points, half a point left blank.
        db->insertRow("VrelExamenMatrice", {{"eentKey", qcm}, {"ematLigne", 1}, {"ematColonne1", 2}, {"ematRien", 0.5}});
        for (int i = 1; i <= 3; ++i)
            db->insertRow("VrelInscriptionExamen", {{"eentKey", qcm}, {"ieentValidite", "O"}, {"ieentCode", code(i)}, {"ieentRang", i}, {"ieentAbsence", 0}});
    }
    QString code(int siege) const { return QStringLiteral("%1%2").arg(qcm, 6, 10, QLatin1Char('0')).arg(siege, 4, 10, QLatin1Char('0')); }
    database::CallOutcome appeler(const char* procedure, const QVariantMap& a) { return runner->call(QLatin1String(procedure), a); }
    // One block of the given sheets (code and the 4 marks of question 1, then those of question 2
    // when given), then the scoring. The test has question 1 only.
    database::CallOutcome importer(const QList<QPair<int, QString>>& feuilles)
    {
        QString chaine;
        for (const auto& [siege, marques] : feuilles)
            chaine += code(siege) + QStringLiteral("$1$") + marques.left(4) + (marques.size() > 4 ? "$2$" + marques.mid(4) : QString()) +
                      QStringLiteral("$$");
        const auto r = appeler("pLmdInsErecuperation", {{"eentkey", qcm}, {"ieentchaine", chaine + "$"}, {"ieentflag", "O"}});
        return r.ok ? appeler("pLmdUpdErecuperation", {{"eentkey", qcm}}) : r;
    }
    // "absence|mark" of each seat.
    QStringList sieges()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT IEENT_ABSENCE, IEENT_NOTE_DEFINITIVE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? ORDER BY IEENT_RANG", {qcm}))
            out << r[0].toString() + "|" + (foundation::isEmptyValue(r[1]) ? QString() : QString::number(r[1].toDouble()));
        return out;
    }

    std::unique_ptr<database::ProcedureRunner> runner;
    qlonglong qcm = 0;
};

TEST_P(MasquesQcmProceduresTest, SheetsScoreTheirSeatsAndABlankOneLeavesAnAbsenceAsItWas)
{
    struct Cas {
        const char* nom;
        QStringList avant; // "absence|mark" of seats 1 to 3 before the import
        QList<QPair<int, QString>> feuilles;
        QString refus; // empty: the scoring runs
        QStringList sieges;
    };
    const Cas cas[] = {
        {"feuilles marquees et blanches", {"0|", "0|", "0|"}, {{1, "X___"}, {2, "____"}}, {}, {"0|2", "0|0.5", "0|"}},
        {"feuille blanche d'un absent", {"1|", "0|", "0|"}, {{1, "____"}, {2, "X___"}}, {}, {"1|", "0|2", "0|"}},
        // A blank sheet keeps every recorded absence and the incident's mark.
        {"feuilles blanches d'une absence justifiee et d'un incident", {"2|", "3|8", "0|"}, {{1, "________"}, {2, "____"}}, {}, {"2|", "3|8", "0|"}},
        // He sat the test after all.
        {"feuille marquee d'un absent", {"1|", "0|", "1|"}, {{1, "_X__"}}, {}, {"0|0", "0|", "1|"}},
        {"feuille marquee d'un incident", {"0|", "0|", "3|8"}, {{3, "X___"}}, {}, {"0|", "0|", "0|2"}},
        // Question 2 is not one of the test's: the stray mark would make the absent present.
        {"marque hors des questions", {"1|", "0|", "0|"}, {{2, "X___"}, {1, "_____X__"}}, "ORA-20658", {"1|", "0|", "0|"}},
    };
    for (const Cas& c : cas) {
        for (int i = 0; i < 3; ++i) {
            const QStringList absenceNote = c.avant[i].split('|');
            db->exec("UPDATE VREL_INSCRIPTION_EXAMEN SET IEENT_ABSENCE = ?, IEENT_NOTE = NULL, IEENT_NOTE_DEFINITIVE = ? WHERE EENT_KEY = ? AND IEENT_RANG = ?",
                     {absenceNote[0].toInt(), absenceNote[1].isEmpty() ? QVariant() : QVariant(absenceNote[1].toDouble()), qcm, i + 1});
        }
        const auto r = importer(c.feuilles);
        if (c.refus.isEmpty())
            ASSERT_TRUE(r.ok) << c.nom << " " << r.error.toStdString();
        else {
            EXPECT_TRUE(r.error.startsWith(c.refus) && r.error.contains(code(1)) && r.error.contains("question 2")) << c.nom << " " << r.error.toStdString();
            db->exec("DELETE FROM VREL_EXAMEN_RECUPERATION");
        }
        EXPECT_EQ(sieges(), c.sieges) << c.nom;
    }
}

TEST_P(MasquesQcmProceduresTest, AControlByteInTheMarksIsRefusedOnBothDatabases)
{
    for (const QChar octet : {QChar(0), QChar(0x1B), QChar(0x7F)}) {
        const auto r = importer({{1, "X___"}, {2, QStringLiteral("X") + octet + QStringLiteral("__")}});
        EXPECT_TRUE(r.error.startsWith("ORA-20645")) << int(octet.unicode()) << " " << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(code(2))) << r.error.toStdString();
    }
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXAMEN_RECUPERATION").value(0).value(0).toInt(), 0);
    EXPECT_EQ(sieges(), (QStringList{"0|", "0|", "0|"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, MasquesQcmProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
