/*
 * Starts the application on the test database and gives tests short ways to drive the element
 * window: choose a filter, read the listed codes and the selection, post a redirection, act inside
 * a modal panel. SetUp must succeed first, because the helpers use the window pointer it finds
 * without checking it.
 */
#include "FenetreEcApp.h"

FenetreEcTest::FenetreEcTest() = default;
FenetreEcTest::~FenetreEcTest() = default;

void FenetreEcTest::SetUp()
{
    FacultyApp::SetUp();
    // Every row and parameter is written before the application is built, because the windows read
    // their reference lists at start-up.
    e = testing_support::chargerElements(*db);
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = '6' WHERE PARAM_KEY = 'VREL_CONSTANTE_SEMESTRE'");
    avantDemarrage();
    auto env = testing_support::testEnvironment(dir.path(), db.get());
    env.temporaryFolder = temporaire.path();
    env.resourceFolders << QStringLiteral(":/resources");
    app = std::make_unique<Superviseur>(env);
    ASSERT_TRUE(app->openAdaptor());
    gestion = app->toOutils()->manager("OGestionMaquettes");
    fenetre = dynamic_cast<OMaquetteEc*>(gestion->fenetre("OMaquetteEc"));
    ASSERT_TRUE(fenetre);
    descriptif = dynamic_cast<OMaquetteEcDescriptif*>(fenetre->onglet(0));
    ASSERT_TRUE(descriptif);
}

QStringList FenetreEcTest::codes() const
{
    QStringList out;
    for (const auto& r : fenetre->oconstEOD()->displayedObjects())
        out << r->valueForKey("mecCode").toString();
    return out;
}

QString FenetreEcTest::selection() const
{
    const auto r = fenetre->oconstEOD()->selectedObject();
    return r ? r->valueForKey("mecCode").toString() : QString();
}

void FenetreEcTest::choisir(int i, int item)
{
    filtre(i)->setCurrentIndex(item);
    // setCurrentIndex() does not emit activated(), which Qt keeps for the user's own choice, so it
    // is emitted by hand.
    emit filtre(i)->activated(item);
}

int FenetreEcTest::itemDe(int i, const QString& code) const
{
    // Items read "code ---> label", and only the part before the arrow is compared.
    for (int k = 0; k < filtre(i)->count(); ++k)
        if (filtre(i)->itemText(k).section(" ---> ", 0, 0) == code)
            return k;
    return -1;
}

void FenetreEcTest::rediriger(qlonglong cle)
{
    foundation::NotificationCenter::defaultCenter().post("byFiche2ToOMaquetteEc", this,
                                                                      {{"monObjet", orm::variantFromRecord(element(cle))}});
}

void FenetreEcTest::pendantLaSession(std::function<void()> action)
{
    // The zero timer fires once an event loop runs, so call this before the step that opens the
    // panel.
    QTimer::singleShot(0, [action = std::move(action)] {
        if (!ui::ModalSessions::instance().isRunningModal()) {
            ADD_FAILURE() << "no panel";
            return;
        }
        action();
    });
}
