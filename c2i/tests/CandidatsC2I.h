#pragma once
// A small C2I fixture for the certificates by marks: a certificate with its settings for 2025,
// one EC attached to each of its parts, and students registered to those ECs with their marks and
// exemptions, written straight into a database made from the standard model.
#include "database/Database.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <gtest/gtest.h>

namespace c2i_tests {

struct CertificatNotes {
    qlonglong c2ieKey = 0;
    qlonglong ue = 0;
    QList<qlonglong> ecs;   // the EC of part 1, 2, 3
    QList<qlonglong> mrecs; // its placement in the unit
    int annee = 2025;
};

inline QVariant ou(const QVariant& v) { return v.isValid() ? v : QVariant(); }

// Settings: by marks, `parties` parts, part 1 constrained with the obtaining mark 10, the others
// not; pass average 10.
inline CertificatNotes certificatNotes(database::Database& db, database::ProcedureRunner& runner, const QString& code, int parties = 2,
                                       int annee = 2025)
{
    CertificatNotes c;
    c.annee = annee;
    auto r = runner.call(QStringLiteral("pLmdInsC2iEntete"), {{"c2iekey", 0}, {"c2iecode", code}, {"c2ielibelle", "Certificat " + code}});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    c.c2ieKey = r.outputs.value("c2iekey").toLongLong();
    // A new certificate: its window has loaded no settings (version 0).
    r = runner.call(QStringLiteral("pLmdInsC2iConstantes"),
                    {{"c2ickey", 0}, {"c2icversion", 0}, {"c2iekey", c.c2ieKey}, {"c2icniveau", parties}, {"c2ictype", 0}, {"n1contrainte", 1}, {"n2contrainte", 0},
                     {"n3contrainte", 0}, {"n1obtention", "10"}, {"n2obtention", ""}, {"n3obtention", ""}, {"moyenne", "10"}, {"fannkey", annee}});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    c.ue = db.insertRow("VrelMaquetteUe", {{"fannKey", annee}, {"mueCode", code + "-UE"}, {"mueLibelle", "Unite C2I"}}).toLongLong();
    for (int p = 1; p <= 3; ++p) {
        const QString ecCode = QStringLiteral("%1-EC%2").arg(code).arg(p);
        const qlonglong ec = db.insertRow("VrelMaquetteEc", {{"fannKey", annee}, {"mecCode", ecCode}, {"mecLibelle", ecCode}}).toLongLong();
        c.ecs << ec;
        c.mrecs << db.insertRow("VrelMaquetteRepartitionEc", {{"mueKey", c.ue}, {"mecKey", ec}, {"fannKey", annee}}).toLongLong();
        if (p <= parties) {
            r = runner.call(QStringLiteral("pLmdUpdC2iRepartEc"),
                            {{"meckey", ec}, {"c2iekey", c.c2ieKey}, {"etat", "O"}, {"c2ireniveau", p}, {"fannkey", annee}});
            EXPECT_TRUE(r.ok) << r.error.toStdString();
        }
    }
    return c;
}

struct Etudiant {
    qlonglong etudNumero = 0, persId = 0, idiplNumero = 0;
};

// A student of the year, with a person and, when `login` is not empty, an account.
inline Etudiant etudiant(database::Database& db, qlonglong numero, const QString& nom, const QString& prenom, const QString& login = {},
                         int annee = 2025)
{
    Etudiant e;
    e.etudNumero = numero;
    e.persId = db.insertRow("PalstPersonne", {{"persLibelle", nom}, {"persLc", prenom}, {"persType", "M"}, {"temValide", "O"}}).toLongLong();
    e.idiplNumero =
        db.insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", annee}, {"adrNom", nom}, {"adrPrenom", prenom}, {"persId", e.persId}})
            .toLongLong();
    if (!login.isEmpty())
        db.insertRow("PalstCompte", {{"cptLogin", login}, {"cptDomaine", "univ.example.fr"}, {"persId", e.persId}});
    return e;
}

// The registration of a student to the EC of part p, in the semester parity, with its marks (a
// null QVariant for none) and exemption code.
inline qlonglong inscrireEc(database::Database& db, const CertificatNotes& c, const Etudiant& e, int p, int parite, const QVariant& note1,
                            const QVariant& note2 = {}, int dispense = 0, int etat = 0)
{
    QVariantMap v{{"idiplNumero", e.idiplNumero}, {"mrecKey", c.mrecs.at(p - 1)}, {"fannKey", c.annee},     {"mrueKey", QVariant()},
                  {"imrecSemestre", parite},       {"imrecDispense", dispense},   {"imrecEtat", etat}};
    if (note1.isValid())
        v.insert("imrecSession1", note1);
    if (note2.isValid())
        v.insert("imrecSession2", note2);
    return db.insertRow("VrelInscriptionEc", v).toLongLong();
}

// A person from outside, as the person picker finds him.
inline qlonglong personne(database::Database& db, const QString& nom, const QString& prenom)
{
    return db.insertRow("PalstPersonne", {{"persLibelle", nom}, {"persLc", prenom}, {"persType", "M"}, {"temValide", "O"}}).toLongLong();
}

// The shipped print template, copied into a test's resource folder.
inline bool copierModele(const QString& dossier, const QString& nom)
{
    const QString source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../../resources/templates/%1.rpt").arg(nom));
    QDir(dossier).mkpath(QStringLiteral("templates"));
    return QFile::copy(source, QDir(dossier).filePath(QStringLiteral("templates/%1.rpt").arg(nom)));
}

} // namespace c2i_tests
