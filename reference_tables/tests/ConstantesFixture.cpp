/*
 * Prepares a fresh SQLite database and a configuration for each test, then starts the application
 * on them when the test asks. Seeding belongs between SetUp() and start(), so that the application
 * opens on the finished data. The helpers then type into panels, listen to their notifications,
 * and read the audit table and single values straight from the database.
 */
#include "ConstantesFixture.h"

void SuperviseurNotant::transmettre(Destinataire d, const QString& table)
{
    // The table is noted first and then passed on, so the panels are still refreshed as in the
    // real application.
    if (d == Destinataire::Outils)
        diffusions << table;
    Superviseur::transmettre(d, table);
}

ConstantesTest::ConstantesTest() = default;
ConstantesTest::~ConstantesTest() = default;

void ConstantesTest::SetUp()
{
    registerModules();
    db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
    orvanel::seedNewDatabase(*db, "jdupont", "2.4");
    db->insertRow("VrelFormationAnnee", {{"fannKey", annee}, {"fannDebut", annee}, {"fannFin", annee + 1}, {"fannCourante", "N"}});
    ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
}

void ConstantesTest::TearDown()
{
    // The application works on the raw database pointer given in start(), so it is destroyed while
    // the database still exists.
    app.reset();
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

SuperviseurNotant& ConstantesTest::start()
{
    app = std::make_unique<SuperviseurNotant>(testing_support::testEnvironment(dir.path(), db.get()));
    // EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(app->openAdaptor());
    EXPECT_TRUE(app->toDiplomes()->selectionnerAnnee(annee)) << "the fixture's year is offered";
    return *app;
}

QStringList ConstantesTest::audit()
{
    QStringList out;
    // Ordering by key lists the operations as they were recorded, so audit().last() is the latest
    // one.
    for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
        out << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
    return out;
}

QVariant ConstantesTest::scalar(const QString& sql, const QVariantList& binds)
{
    const auto r = db->rows(sql, binds);
    // No row gives a null QVariant, which toLongLong() turns into 0: a test that asserts a key
    // above 0 thus also catches a missing row.
    return r.isEmpty() ? QVariant() : r.first().first();
}

void ConstantesTest::saisir(OConstantePanneau* p, const QString& outlet, const QString& texte)
{
    QLineEdit* t = p->texte(outlet);
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE(t, nullptr) << outlet.toStdString();
    t->setText(texte);
}

void ConstantesTest::ecouter(OConstantePanneau* p, const QString& nom)
{
    auto* recu = &recus_[nom];
    foundation::NotificationCenter::defaultCenter().addObserver(this, nom, static_cast<const OConstantePanneau*>(p),
                                                                [recu](const foundation::Notification& n) {
                                                                    *recu << n.userInfo.value("Key");
                                                                });
}
