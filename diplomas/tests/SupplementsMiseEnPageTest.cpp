// The four supplement templates laid out over a growing number of units, the last rubric filled
// or left blank: no page ends on a section heading, none holds the page footer alone, and no
// rubric is lost.
#include "TextePdf.h"

#include "documents/ReportRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace documents;

namespace {

// Renders four report templates to PDF, turns each PDF back into text with pdftotext and checks
// that text page by page. unites builds the rows, one per unit with the student's data and rubrics
// repeated on each, and valeurs the document-wide values; the test feeds both to renderReport. The
// name DUPONT, the titles starting with Rubrique and the phrase "passer à la ligne" are planted in
// this data for the checks to find, so data and patterns must change together. Templates are
// located relative to this source file, not the working directory.
QString modeles() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../../resources/templates")); }

// Each row starts as a copy of one student map and gets its own code and label, so nombre = 2
// gives UE00 and UE01. Twenty rubrics hold the sentence twice each, a total the test's last check
// relies on.
QList<QVariantMap> unites(int nombre, bool derniereVide)
{
    const QString texte = QStringLiteral("Texte de la rubrique sur deux lignes du supplément au diplôme, assez long pour passer à la ligne. ").repeated(2);
    QVariantMap ligne{{"adrNom", "DUPONT"}, {"adrPrenom", "Anne"}, {"etudNumero", 61001}};
    for (const char* r : {"2_1", "2_2", "2_3", "2_4", "2_5", "3_1", "3_2", "3_3", "4_1", "4_2", "4_3", "4_4", "4_5", "5_1", "5_2", "6_1", "6_2",
                          "7_2", "7_4", "8_1"})
        ligne.insert(QStringLiteral("rubrique_%1").arg(QLatin1String(r)), texte);
    // Blanks the rubric but keeps its key: the insert replaces the text set by the loop above.
    if (derniereVide)
        ligne.insert(QStringLiteral("rubrique_8_1"), QString());
    QList<QVariantMap> lignes;
    for (int i = 0; i < nombre; ++i) {
        QVariantMap l = ligne;
        l.insert(QStringLiteral("mueCodeAffichage"), QStringLiteral("UE%1").arg(i, 2, 10, QLatin1Char('0')));
        l.insert(QStringLiteral("mueLibelle"), QStringLiteral("Unité %1").arg(i));
        l.insert(QStringLiteral("msemPoints"), 6);
        lignes << l;
    }
    return lignes;
}

QVariantMap valeurs()
{
    QVariantMap v{{"lUniversite", "Université de Norde"}, {"lAnnee", "2025"}, {"leDocTitre", "SUPPLÉMENT AU DIPLÔME"}, {"laVille", "Norde"},
                  {"lIntroduction", QStringLiteral("Introduction du supplément. ").repeated(8)}, {"leTitre", "Le Président"},
                  {"lIdentite", "Jean Durand"}, {"titreTableau", "Unités : "}, {"sousTitreTableau", "Crédits"}};
    for (const char* t : {"1", "11", "12", "13", "14", "2", "21", "22", "23", "24", "25", "3", "31", "32", "33", "4", "41", "42", "43", "44", "45", "5",
                          "51", "52", "6", "61", "62", "7", "71", "72", "73", "74", "8"})
        v.insert(QStringLiteral("titre_%1").arg(QLatin1String(t)), QStringLiteral("Rubrique %1").arg(QLatin1String(t)));
    return v;
}

TEST(SupplementsMiseEnPage, AucunePageNeFinitSurUnTitreNiNePorteQueSonPied)
{
    if (sansPdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    // Matches a main heading such as "8. Rubrique 8". In "8.1" a digit follows the dot instead of
    // a space, so sub-headings are not matched.
    const QRegularExpression titre(QStringLiteral("^\\s*[1-8]\\.\\s+Rubrique"));
    const QRegularExpression pied(QStringLiteral("^\\s*DUPONT\\s+Page \\d+ / \\d+\\s*$"));
    QTemporaryDir dir;
    for (const char* nom : {"ODiplomeSupplements", "ODiplomeSupplementsSimple", "ODiplomeSupplementsSansTableau", "ODiplomeSupplementsSansTableauSimple"}) {
        QString pourquoi;
        const auto modele = ReportTemplate::load(QDir(modeles()).filePath(QLatin1String(nom) + QStringLiteral(".rpt")), &pourquoi);
        ASSERT_TRUE(modele) << pourquoi.toStdString();
        for (bool vide : {false, true}) {
            for (int nombre = 1; nombre <= 45; nombre += 4) {
                SCOPED_TRACE(QStringLiteral("%1, %2 units%3").arg(QLatin1String(nom)).arg(nombre).arg(vide ? ", 8.1 blank" : "").toStdString());
                const ReportOutput out = renderReport(*modele, MapRows(unites(nombre, vide)), valeurs(), ReportFormat::Pdf);
                ASSERT_TRUE(out.ok()) << out.error.toStdString();
                const QString fichier = dir.filePath(QStringLiteral("supplement.pdf"));
                QFile f(fichier);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(out.data);
                // Closing writes out the buffered data before the file is read back. The same name
                // serves each round, as WriteOnly truncates it.
                f.close();
                const QString texte = textePdf(fichier);
                for (int p = 0; p < out.pages; ++p) {
                    QStringList lignes;
                    // pdftotext ends a page with a form feed, so section p is page p + 1. Without
                    // blank and footer lines, the last entry of lignes is the last line of the
                    // page's body.
                    for (const QString& l : texte.section(QLatin1Char('\f'), p, p).split(QLatin1Char('\n')))
                        if (!l.trimmed().isEmpty() && !pied.match(l).hasMatch())
                            lignes << l;
                    ASSERT_FALSE(lignes.isEmpty()) << "page " << p + 1 << " holds only its footer";
                    if (p + 1 < out.pages)
                        EXPECT_FALSE(titre.match(lignes.last()).hasMatch()) << "page " << p + 1 << " ends on " << lignes.last().toStdString();
                }
                // 20 rubrics with the phrase twice each make 40; a blank 8.1 takes away 2, leaving
                // 38. A phrase broken across two lines of the extracted text would not be counted.
                EXPECT_EQ(texte.count(QStringLiteral("passer à la ligne")), vide ? 38 : 40) << "a rubric is lost";
            }
        }
    }
}

} // namespace
