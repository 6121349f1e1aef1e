#pragma once
// Pieces shared by the tests of the C2I competence grids: a competence attached to parts, a grid
// loaded, the grid read back as text, a typing in a cell, and what the database holds afterwards.
#include "HackedMatrix.h"
#include "OC2IICMatrice.h"
#include "database/Database.h"

#include <QStringList>
#include <QVariant>

#include <memory>

namespace c2i_tests {

// A competence of the certificate for 2025, attached to each of `parties`.
inline qlonglong competence(database::Database& db, qlonglong certificat, const char* code, const char* type, const QList<int>& parties)
{
    const qlonglong c = db.insertRow("VrelC2ICompetence", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"c2ioCode", code}, {"c2ioType", type}}).toLongLong();
    for (int p : parties)
        db.insertRow("VrelC2IRepartCompetence", {{"c2ioKey", c}, {"fannKey", 2025}, {"c2ircNiveau", p}, {"c2ieKey", certificat}});
    return c;
}

// A grid made as its tab makes it, loaded for the certificate, level and semester parity.
inline std::unique_ptr<OC2IICMatrice> grilleChargee(const QString& code, qlonglong certificat, int niveau, int parite = 1)
{
    auto g = std::make_unique<OC2IICMatrice>();
    g->load();
    g->loadNotifications();
    g->initialiserConstantes(code, int(certificat), 2025, niveau, parite);
    g->chargerMatrices();
    return g;
}

// Each row as "label | date | cells text:tag".
inline QStringList rangs(const OC2IICMatrice& g)
{
    QStringList out;
    HackedMatrix* m = g.choixMatrix;
    for (int r = 0; r < g.ligneMatrix->numberOfRows(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->numberOfColumns(); ++c)
            cells << m->cellAt(r, c).text() + ":" + QString::number(m->cellAt(r, c).tag());
        out << g.ligneMatrix->cellAt(r, 0).text() + " | " + g.dateMatrix->cellAt(r, 0).text() + " | " + cells.join(' ');
    }
    return out;
}

// The headings, their two lines joined by a space.
inline QStringList entetes(const OC2IICMatrice& g)
{
    QStringList out;
    for (int c = 0; c < g.colonneMatrix->numberOfColumns(); ++c)
        out << g.colonneMatrix->cellAt(0, c).text().replace('\n', ' ');
    return out;
}

// The user ends typing `texte` in a cell.
inline void taper(OC2IICMatrice& g, int r, int c, const QString& texte)
{
    g.choixMatrix->cellAt(r, c).setText(texte);
    g.executerCalculPourLigne(r, c);
}

// The stored competence results, "kind number competence result" (and " year" when asked).
inline QStringList enBase(database::Database& db, bool avecAnnee = false)
{
    QStringList l;
    for (const auto& r : db.rows("SELECT 'I', ETUD_NUMERO, C2IO_KEY, IC2IC_RESULTAT, FANN_KEY FROM VREL_INSCRIPTION_CCOMPETENCE UNION ALL "
                                 "SELECT 'E', PERS_ID, C2IO_KEY, IC2IC_RESULTAT, FANN_KEY FROM VREL_INSCRIPTION_CCOMPETENCE_X ORDER BY 1, 2, 3"))
        l << r[0].toString() + " " + r[1].toString() + " " + r[2].toString() + " " + r[3].toString() + (avecAnnee ? " " + r[4].toString() : QString());
    return l;
}

// The audit entries, "operation table record".
inline QStringList audits(database::Database& db)
{
    QStringList out;
    for (const auto& r : db.rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
        out << r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
    return out;
}

} // namespace c2i_tests
