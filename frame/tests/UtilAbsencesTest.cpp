/*
 * Checks the absence marks, photos and logos that the UtilAbsences service answers from the
 * database and the resource folder. One fixture uses the service of a fully started application;
 * the other builds the application and the service itself, once per backend. Either way demarrer()
 * has to run before the service is used. The marks are held in memory until they are refreshed,
 * while the logo test changes a parameter and adds files after the start and expects the next call
 * to see them. Test pictures are of one plain colour each, so the colour that comes back tells
 * which row answered.
 */
#include "ApplicationDemarree.h"
#include "UtilAbsences.h"
#include "UtilPhoto.h"
#include "foundation/Value.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>

namespace {

// The bytes of a plain 24 x 32 picture in the given format. Because one colour fills it, the pixel
// in the middle identifies it at whatever size it is shown. When Qt cannot write the format,
// save() answers false and the failure names that format.
QByteArray picture(const QColor& colour, const char* format)
{
    QImage image(24, 32, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return data;
}

// The colour in the middle of what the view shows; invalid when it shows nothing.
QColor shown(const QLabel& view)
{
    const QPixmap p = view.pixmap();
    if (p.isNull())
        return {};
    const QImage i = p.toImage();
    return i.pixelColor(i.width() / 2, i.height() / 2);
}

// The middle colour of an encoded picture, its format being recognised from the data. It is
// invalid when Qt cannot decode the bytes, which is also the case for empty data.
QColor colourOf(const QByteArray& data)
{
    const QImage i = QImage::fromData(data);
    return i.isNull() ? QColor() : i.pixelColor(i.width() / 2, i.height() / 2);
}

// JPEG moves a plain colour a little.
bool near(const QColor& a, const QColor& b)
{
    // An invalid colour is near nothing, so a view left empty cannot pass for a match. Each
    // channel may be off by at most 11: 220 against 231 is near, 220 against 232 is not.
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
           && std::abs(a.blue() - b.blue()) < 12;
}

// Tests on the fully started application. service() looks the service up again at each call, so it
// follows demarrer() in every test here.
class UtilAbsencesTest : public ApplicationDemarree {
public:
    UtilAbsences& service()
    {
        UtilAbsences* s = UtilAbsences::deLApplication();
        EXPECT_NE(s, nullptr);
        return *s;
    }
};

// Photos and logos on each database kind: the application object alone, with the service as its
// child, photos switched on.
class PhotosEtLogos : public ::testing::TestWithParam<QString> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(ressources.isValid());
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
    }
    // The application was given the database as a raw pointer, so it goes while db still exists.
    void TearDown() override { app.reset(); }

    // The application is the parent of the service, so the reference answered is good only until
    // TearDown. Rows for a test may be inserted before this call, since db is ready from SetUp on.
    UtilAbsences& demarrer()
    {
        ApplicationEnvironment env;
        env.resourceFolders = {ressources.path()};
        env.database = db.get();
        app = std::make_unique<KVAApplicationOC>(env);
        EXPECT_TRUE(app->initAccesBase());
        // These values make up the endings of the file names in the logo test: X in
        // LogoUniversiteX.tiff, and X with FR and FR in LogoX_FRFR.tiff.
        app->setLocalisation("X", "FR", "FR");
        auto* s = new UtilAbsences(app.get());
        s->load();
        return *s;
    }

    // Adds one photo row for a person to the given table. An invalid data leaves the column out,
    // which makes a row without a picture rather than no row.
    void photo(const char* entity, int person, const QVariant& data)
    {
        QVariantMap row{{"noIndividu", person}};
        if (data.isValid())
            row.insert("datasPhoto", data);
        db->insertRow(entity, row);
    }

    // Puts a file in the folder the application takes its resources from. The ASSERT leaves only
    // this function, not the test that called it.
    void writeResource(const QString& name, const QByteArray& data)
    {
        QFile f(ressources.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // Members are destroyed from the last to the first: the application, then the database it
    // uses, then the folder.
    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir ressources;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<KVAApplicationOC> app;
};

} // namespace

// Follows the marks from the seeded database through a replacement of the rows, which shows when
// the service reads the table and how it answers for a key that has no row.
TEST_F(UtilAbsencesTest, MarksAreReadAtStartAndOnRefresh)
{
    demarrer();
    EXPECT_EQ(service().recupererAbreviationAbsence(), "ABS") << "a new database has its absence marks";
    EXPECT_EQ(service().recupererAbreviationJustifiee(), "ABJ");

    // Key 3 goes in before key 1 and key 2 is left out, so that the checks below cover both the
    // ordering and a missing mark.
    db->exec("DELETE FROM VREL_CONSTANTE_ABSENCE");
    db->insertRow("VrelConstanteAbsence", {{"cabsKey", 3}, {"cabsCode", "I"}, {"cabsLibelle", "Incident de copie"}, {"cabsAbreviation", "INC"}});
    db->insertRow("VrelConstanteAbsence", {{"cabsKey", 1}, {"cabsCode", "A"}, {"cabsLibelle", "Absent"}, {"cabsAbreviation", "ABI"}});
    service().rafraichirElements();
    EXPECT_EQ(service().oconstEOD().count(), 2);
    EXPECT_EQ(service().oconstEOD().displayedObjects().first()->valueForKey("cabsKey").toInt(), 1) << "ordered by key";

    // The word chooses the column and the key chooses the row. Words are matched in upper case
    // only, so "code" is as unknown as "NOM". An unknown word, a key without a row and an invalid
    // key all answer the empty text.
    struct Case {
        QString word;
        QVariant key;
        QString answer;
    } cases[] = {
        {"CODE", 1, "A"},   {"LIBELLE", 1, "Absent"},  {"ABREVIATION", 1, "ABI"}, {"LIBELLE", 3, "Incident de copie"},
        {"code", 1, ""},    {"ABREVIATION", 2, ""},    {"NOM", 1, ""},          {"CODE", QVariant(), ""},
        {"CODE", "3", "I"}, // a key given as text
    };
    for (const auto& c : cases)
        EXPECT_EQ(service().recupererAbsence(c.word, c.key), c.answer) << c.word.toStdString() << " " << c.key.toString().toStdString();

    // Each pair of methods stands for one fixed key: absence is 1, justified is 2 and incident is
    // 3. With no row for key 2, the middle pair is empty.
    const auto& s = service();
    EXPECT_EQ(QStringList({s.recupererCodeAbsence(), s.recupererAbreviationAbsence(), s.recupererCodeJustifiee(),
                           s.recupererAbreviationJustifiee(), s.recupererCodeIncident(), s.recupererAbreviationIncident()}),
              QStringList({"A", "ABI", "", "", "I", "INC"}));

    // The label is left out on purpose: the last check of the test reads that null column.
    db->insertRow("VrelConstanteAbsence", {{"cabsKey", 2}, {"cabsCode", "J"}, {"cabsAbreviation", "ABJ"}});
    EXPECT_EQ(service().recupererAbreviationJustifiee(), "") << "held in memory until refreshed";
    service().rafraichirElements();
    EXPECT_EQ(service().recupererAbreviationJustifiee(), "ABJ");
    EXPECT_EQ(service().recupererAbsence("LIBELLE", 2), "") << "a null label reads as the empty text";
}

// A table answers only when it has exactly one readable picture for the person; otherwise the
// search goes on. Person 11 has two employee rows, so the green student picture is shown. Person
// 13 has an employee row without data and person 15 one that cannot be decoded, so their pictures
// come from the student table and the old student table. Person 14 has no row at all.
TEST_P(PhotosEtLogos, PhotosComeFromTheFirstTableWithExactlyOnePicture)
{
    const QColor red(220, 20, 20), blue(20, 20, 220), green(20, 200, 20), yellow(230, 230, 30), cyan(30, 200, 200),
        magenta(200, 30, 200);
    photo("PalstPhotosEmployes", 10, picture(red, "PNG"));
    photo("PalstPhotosEmployes", 11, picture(blue, "PNG"));
    photo("PalstPhotosEmployes", 11, picture(blue, "PNG")); // the same picture twice is still two rows
    photo("PalstPhotosEtudiants", 11, picture(green, "PNG"));
    photo("PalstPhotosEtudiantsOld", 12, picture(yellow, "TIFF"));
    photo("PalstPhotosEmployes", 13, QVariant()); // a row without picture
    photo("PalstPhotosEtudiants", 13, picture(cyan, "JPEG"));
    photo("PalstPhotosEmployes", 15, QByteArray("not a picture"));
    photo("PalstPhotosEtudiantsOld", 15, picture(magenta, "PNG"));
    UtilAbsences& service = demarrer();

    QLabel view;
    struct Case {
        int person;
        QColor colour; // invalid: the view is left empty
    } cases[] = {{10, red}, {11, green}, {12, yellow}, {13, cyan}, {15, magenta}, {14, QColor()}, {0, QColor()}};
    for (const auto& c : cases) {
        // The view starts each case with a picture in it, so finding it empty afterwards proves
        // that the service cleared it.
        view.setPixmap(QPixmap::fromImage(QImage(4, 4, QImage::Format_RGB32)));
        service.selectionnerPhoto(c.person, &view);
        const QColor got = shown(view);
        if (c.colour.isValid())
            EXPECT_TRUE(near(got, c.colour)) << "person " << c.person << ": " << got.name().toStdString();
        else
            EXPECT_FALSE(got.isValid()) << "person " << c.person << " is not shown";
    }

    // Unlike selectionnerPhoto, chercherPhoto asks only the table it is given: person 11 has a
    // student picture, but the two employee rows still answer false.
    view.setPixmap(QPixmap::fromImage(QImage::fromData(picture(blue, "PNG"))));
    EXPECT_FALSE(service.chercherPhoto(11, "PalstPhotosEmployes", &view));
    EXPECT_TRUE(near(shown(view), blue)) << "a table that answers no leaves the view as it was";
    EXPECT_TRUE(service.chercherPhoto(10, "PalstPhotosEmployes", &view));
    EXPECT_TRUE(near(shown(view), red));
}

// The person has one good employee picture, as person 10 does in the test above, so only the
// switch can keep it from being shown.
TEST_F(UtilAbsencesTest, NoPhotoWhenPhotosAreSwitchedOff)
{
    db->insertRow("PalstPhotosEmployes", {{"noIndividu", 10}, {"datasPhoto", picture(Qt::red, "PNG")}});
    demarrer(); // a new database says VREL_CONSTANTE_PHOTO = "NON"
    QLabel view;
    view.setPixmap(QPixmap::fromImage(QImage(4, 4, QImage::Format_RGB32)));
    service().selectionnerPhoto(10, &view);
    EXPECT_TRUE(view.pixmap().isNull()) << "emptied, and nothing shown";
}

// The panel goes from the student number to the person number and from there to the photo:
// 21004512 leads to person 77, whose picture is green. When either link is missing the picture is
// emptied, so the one of the student before does not stay.
TEST_P(PhotosEtLogos, PhotoPanelShowsAStudentWithItsCaption)
{
    photo("PalstPhotosEtudiants", 77, picture(Qt::green, "PNG"));
    db->insertRow("PalstEtudiant", {{"etudNumero", 21004512}, {"noIndividu", 77}});
    db->insertRow("PalstEtudiant", {{"etudNumero", 21004513}});
    demarrer();

    QWidget fenetre;
    UtilPhoto toUtilPhoto(&fenetre);
    toUtilPhoto.afficherPhotoPourEtudiant(21004512, QStringLiteral("MARTIN Léa - 21004512"));
    EXPECT_TRUE(toUtilPhoto.photoPanel()->isVisible());
    EXPECT_EQ(toUtilPhoto.photoLegende()->text(), QStringLiteral("MARTIN Léa - 21004512"));
    EXPECT_TRUE(near(shown(*toUtilPhoto.photoView()), QColor(Qt::green)));

    for (int unknown : {21004513, 99}) { // no person number, no student
        toUtilPhoto.afficherPhotoPourEtudiant(unknown, QStringLiteral("X"));
        EXPECT_TRUE(toUtilPhoto.photoView()->pixmap().isNull()) << unknown;
    }

    // Given a label instead of a caption, the method draws in that label. The legend still reads X
    // from the loop above.
    QLabel cadre;
    toUtilPhoto.afficherPhotoPourEtudiant(21004512, &cadre);
    EXPECT_TRUE(near(shown(cadre), QColor(Qt::green)));
    EXPECT_EQ(toUtilPhoto.photoLegende()->text(), "X") << "the panel is not touched";
}

// The code of an establishment is matched with cRne, and the pictures of all its structures are
// counted together. 0751717J has S1 with one picture, so it has a logo. 0330001A has S2 and S3
// with one each, which makes two; 0440002B has a row without data; 9999999Z has no structure.
// Those three get nothing.
TEST_P(PhotosEtLogos, LogoFromTheResourcesElseFromTheSharedDatabase)
{
    db->insertRow("PalstStructureBve", {{"cStructure", "S1"}, {"cRne", "0751717J"}});
    db->insertRow("PalstStructureBve", {{"cStructure", "S2"}, {"cRne", "0330001A"}});
    db->insertRow("PalstStructureBve", {{"cStructure", "S3"}, {"cRne", "0330001A"}});
    db->insertRow("PalstStructureBve", {{"cStructure", "S4"}, {"cRne", "0440002B"}});
    db->insertRow("PalstPhotosStructures", {{"cStructure", "S1"}, {"datasPhoto", picture(QColor(10, 90, 160), "PNG")}});
    db->insertRow("PalstPhotosStructures", {{"cStructure", "S2"}, {"datasPhoto", picture(Qt::red, "PNG")}});
    db->insertRow("PalstPhotosStructures", {{"cStructure", "S3"}, {"datasPhoto", picture(Qt::red, "PNG")}});
    db->insertRow("PalstPhotosStructures", {{"cStructure", "S4"}});
    UtilAbsences& service = demarrer();

    EXPECT_TRUE(service.selectionnerLogoPourEtablissement("0751717J").isEmpty()) << "PALST_PHOTO is not OUI";
    // The service is already loaded here, so the calls below succeed only if the parameter is read
    // when a logo is asked for.
    db->exec("UPDATE palst.PALST_PARAMETRES SET PARAM_VALUE = 'OUI' WHERE PARAM_KEY = 'PALST_PHOTO'");
    // The row holds a PNG, so a TIFF header in the answer shows that the service converts the
    // picture. II and MM are the two byte orders a TIFF file can have.
    const QByteArray fromDatabase = service.selectionnerLogoPourEtablissement("0751717J");
    EXPECT_TRUE(fromDatabase.startsWith("II*") || fromDatabase.startsWith("MM\0*")) << "TIFF data";
    EXPECT_TRUE(near(colourOf(fromDatabase), QColor(10, 90, 160)));
    for (const char* code : {"0330001A", "0440002B", "9999999Z"})
        EXPECT_TRUE(service.selectionnerLogoPourEtablissement(code).isEmpty()) << code << ": not exactly one picture";

    // Any variant of "Logo" comes before any of "LogoUniversite".
    struct Step {
        QString file, answered;
    } steps[] = {
        {"LogoUniversite.tiff", "LogoUniversite.tiff"},
        {"LogoUniversiteX.tiff", "LogoUniversiteX.tiff"},
        {"Logo.tiff", "Logo.tiff"},
        {"LogoX_FRFR.tiff", "LogoX_FRFR.tiff"},
    };
    // Files stay in the folder from one step to the next, so each new one has to win over all
    // those before it, and the first over the database. The content of a file is its own name,
    // which comes back byte for byte: a logo from the resources is not decoded or converted.
    for (const auto& s : steps) {
        writeResource(s.file, s.file.toUtf8());
        EXPECT_EQ(service.selectionnerLogoPourEtablissement("0751717J"), s.answered.toUtf8()) << "with " << s.file.toStdString();
    }
}

// Reads the two logos built into the program, with no application or database. Naming the format
// in fromData() makes the result depend on the TIFF plugin.
TEST(LogosShipped, AreTiffPicturesQtReads)
{
    for (const char* name : {":/resources/Logo.tiff", ":/resources/LogoUniversite.tiff"}) {
        QFile f(QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray data = f.readAll();
        EXPECT_TRUE(data.startsWith("II*") || data.startsWith("MM")) << name;
        EXPECT_FALSE(QImage::fromData(data, "TIFF").isNull()) << name << ": the TIFF image plugin is missing";
    }
}

// Runs the TEST_P tests once per backend. The backend's name ends the name of the test, so it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, PhotosEtLogos, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });
