/*
 * Turns the records displayed in the students tab into a printed list or a text export. The print
 * path counts registrations by status and type into a heading, then hands rows and heading to the
 * supervisor's PDF printing. The export path sends student and history numbers to a stored
 * procedure, reads the prepared lines back from a work table under the current login, and passes
 * the resulting text on. The ticked boxes drive both the heading row and the select list, so both
 * must be walked in the same column-by-column order.
 */
#include "F1_Editer.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "documents/RowSource.h"
#include "documents/Spreadsheet.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Superviseur* application() { return Superviseur::superviseur(); }

// One tick box of the export panel. The title is shown to the user and reused in the heading row,
// while the column name goes as it stands into the SQL text, so it must be a plain column name.
struct Colonne {
    const char* titre;
    const char* colonne; // of the work table vrel_exportation_dossier
};

// Column by column, top to bottom.
const Colonne kColonnes[3][3] = {{{"Numéro", "etud_numero"}, {"Nom", "adr_nom"}, {"Prénom", "adr_prenom"}},
                                 {{"Statut", "res_code"}, {"Type", "idipl_type_inscription"}, {"Niveau", "idipl_annee_suivie"}},
                                 {{"Grade", "fgra_code"}, {"Diplôme", "fdip_abreviation"}, {"Inscription", "idipl_numero"}}};

} // namespace

F1_Editer::F1_Editer(orm::DisplayGroup* etudiantEOD, QObject* parent) : QObject(parent), etudiantEOD_(etudiantEOD)
{
    // The dialog has no parent, so the destructor has to delete it; the matrix and the buttons are
    // its children and go with it.
    expPanel_ = new QDialog;
    expPanel_->setWindowTitle(QStringLiteral("Exportation"));
    expPanel_->setObjectName(QStringLiteral("expPanel"));
    auto* layout = new QVBoxLayout(expPanel_);
    expMatrix_ = new ui::Matrix(ui::Matrix::Mode::Switch, ui::Matrix::CellType::CheckBox, expPanel_);
    expMatrix_->setObjectName(QStringLiteral("expMatrix"));
    // The first index of kColonnes is the matrix column and the second its row, so Numéro, Nom and
    // Prénom stand under each other in column 0. The work-table name given to the cell is what
    // traiterChoix reads back through keyEquivalent.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            expMatrix_->addCell(r, c, QString::fromUtf8(kColonnes[c][r].titre), 0, QLatin1String(kColonnes[c][r].colonne));
    layout->addWidget(expMatrix_);
    auto* boutons = new QHBoxLayout;
    expFermer_ = new QPushButton(QStringLiteral("Fermer"), expPanel_);
    expExporter_ = new QPushButton(QStringLiteral("Exporter"), expPanel_);
    boutons->addStretch();
    boutons->addWidget(expFermer_);
    boutons->addWidget(expExporter_);
    layout->addLayout(boutons);
    connect(expFermer_, &QPushButton::clicked, this, &F1_Editer::fermerExport);
    connect(expExporter_, &QPushButton::clicked, this, &F1_Editer::willConstructExport);
}

// QPointer becomes null if the dialog was destroyed elsewhere, and deleting null does nothing.
F1_Editer::~F1_Editer() { delete expPanel_; }

void F1_Editer::load() {}

// The empty list is stopped here; constructReportPDF makes no such test of its own.
void F1_Editer::imprimerListe()
{
    if (!ControlHelpers::listeVide(etudiantEOD_, QStringLiteral("aucun étudiant"), QStringLiteral("imprimer")))
        constructReportPDF();
}

QVariantMap F1_Editer::informationsImpression() const
{
    Superviseur* s = application();
    const QList<orm::RecordPtr>& liste = etudiantEOD_->displayedObjects();
    const int annee = s->anneeReference().toInt();
    // When anneeCivile answers NON the label spans two years, for instance "2023 / 2024" for a
    // reference year of 2023. Otherwise it is the single year.
    const QString lAnnee = s->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(annee).arg(annee + 1)
                                                                    : QString::number(annee);
    const orm::RecordPtr diplome = s->diplomeReference();
    // Without a reference diploma each text is empty and the level below is 0, so the heading can
    // still be formed.
    auto texte = [&](const QString& chemin) { return diplome ? s->recupererChaine(diplome->valueForKeyPath(chemin)) : QString(); };
    QString leDiplome = QStringLiteral("%1 %2 - %3 %4 - (%5 personnes)")
                            .arg(texte(QStringLiteral("toVrelFormationDiplome.fgraCode")))
                            .arg(diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt() : 0)
                            .arg(texte(QStringLiteral("toVrelFormationDiplome.fdipLibelle")),
                                 texte(QStringLiteral("toVrelFormationSpecialisation.fspnLibelle")))
                            .arg(liste.size());
    int demissions = 0, cumulatives = 0, complementaires = 0, echanges = 0;
    for (const orm::RecordPtr& r : liste) {
        const QString code = s->recupererChaine(r->valueForKey(QStringLiteral("resCode")));
        // A status of D or Z is counted as a resignation and the continue keeps the record out of
        // the type counts: a D record of type 1 adds one to demissions and nothing to cumulatives.
        // It still belongs to the total number of persons given in the heading's first line.
        if (code == QLatin1String("D") || code == QLatin1String("Z")) {
            ++demissions;
            continue;
        }
        // Other types, and an empty text, which toInt turns into 0, fall into the default case.
        // The four counts can therefore add up to less than the list size.
        switch (s->recupererChaine(r->valueForKey(QStringLiteral("idiplTypeInscription"))).toInt()) {
        case 1: ++cumulatives; break;
        case 3: ++complementaires; break;
        case 4: ++echanges; break;
        default: break;
        }
    }
    leDiplome += QStringLiteral("\n(%1 demission(s); %2 en inscription cumulative; %3 en inscription complementaire; %4 en echange international)")
                     .arg(demissions)
                     .arg(cumulatives)
                     .arg(complementaires)
                     .arg(echanges);
    return {{QStringLiteral("lUniversite"), s->univLibelle()},
            {QStringLiteral("laVille"), s->univVille()},
            {QStringLiteral("laDate"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("lAnnee"), lAnnee},
            {QStringLiteral("leDiplome"), leDiplome}};
}

void F1_Editer::constructReportPDF()
{
    // The rows and the counts of the heading are both taken from displayedObjects, so the number
    // of persons printed agrees with the records handed over.
    const documents::RecordRows rows(etudiantEOD_->displayedObjects());
    application()->printPDF(QStringLiteral("Fiche1"), rows, informationsImpression());
}

// The right is asked anew at each call and not remembered. The user has already been told of a
// refusal when false comes back, so callers simply return.
bool F1_Editer::droitExport() const
{
    if (application()->aDroitPourAction(QStringLiteral("ddipStatistiques")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return false;
}

void F1_Editer::ouvrirExport()
{
    if (!droitExport())
        return;
    // The right is tested even if the panel is already open, but a visible panel is then left as
    // it is, ticks included.
    if (!expPanel_->isVisible()) {
        expPanel_->show();
        expPanel_->raise();
    }
}

void F1_Editer::fermerExport()
{
    if (expPanel_->isVisible())
        expPanel_->hide();
}

void F1_Editer::willConstructExport()
{
    // This test comes before any work on the database, since an empty list would still give
    // chaineEtudiants a lone "$" to send.
    if (ControlHelpers::listeVide(etudiantEOD_, QStringLiteral("aucun étudiant"), QStringLiteral("exporter")))
        return;
    // The panel stays open while the tab moves to another diploma year: the right is the one of
    // the year chosen now.
    if (!droitExport())
        return;
    const QString texte = construireDonnees();
    if (texte.isEmpty()) {
        ui::Alert::run(QStringLiteral("Eh Eh Eh !!!"), QStringLiteral("Y'a comme un PROBLEME avec les données de la base"), QString());
        return;
    }
    application()->exporterElements(texte);
}

// Students 101 and 102 with history numbers 7 and 9 give "101$7$102$9$$": each number is followed
// by its own "$", and one more closes the string.
QString F1_Editer::chaineEtudiants() const
{
    QString chaine;
    for (const orm::RecordPtr& r : etudiantEOD_->displayedObjects())
        chaine += QStringLiteral("%1$%2$").arg(foundation::displayText(r->valueForKey(QStringLiteral("etudNumero"))),
                                              foundation::displayText(r->valueForKey(QStringLiteral("histNumero"))));
    return chaine + QLatin1Char('$');
}

QString F1_Editer::construireDonnees()
{
    const QChar barre = QLatin1Char('|');
    // A rang of 3 is not a column of the three-column matrix, so traiterChoix collects the ticked
    // titles of the whole matrix. With Nom and Grade ticked the heading is "Nom|Grade".
    const QString entete = traiterChoix(QStringLiteral("T"), 3, QStringLiteral("|"));
    // The procedure has to run before recupererExport, which reads the work table it prepares. On
    // failure the empty result is the sign that willConstructExport tests for.
    if (!executerProcedureExport(chaineEtudiants()))
        return {};
    // Each line comes from the database already joined by "|": its cells are written one by one.
    documents::SpreadsheetText texte(barre);
    texte.addRow(entete.split(barre));
    // The select returns one joined expression per line, read here under the name Attribute0.
    // Splitting it at the bar gives the cells in the order of the headings.
    for (const QVariantMap& ligne : recupererExport())
        texte.addRow(foundation::displayText(ligne.value(QStringLiteral("Attribute0"))).split(barre));
    return texte.text();
}

bool F1_Editer::executerProcedureExport(const QString& chaine)
{
    Superviseur* s = application();
    const orm::RecordPtr diplome = s->diplomeReference();
    // Key and level pass through text before being converted to integers. With no reference
    // diploma both reach the procedure as invalid variants, not as 0.
    const QVariant fspnKey = diplome ? s->conversions().recupererEntier(s->recupererChaine(diplome->valueForKey(QStringLiteral("fspnKey")))) : QVariant();
    const QVariant niveau = diplome ? s->conversions().recupererEntier(s->recupererChaine(diplome->valueForKeyPath(
                                          QStringLiteral("toVrelFormationHabilitation.fhabNiveau"))))
                                    : QVariant();
    // The agent passed as dlogkey is the value on which recupererExport later filters dlog_key.
    // Both must stay the same for the prepared lines to be found.
    return s->superDataBus()->executerProcedure(QStringLiteral("pLmdInsXdossier"),
                                                {{QStringLiteral("dlogkey"), s->agent()},
                                                 {QStringLiteral("fannkey"), s->anneeReference()},
                                                 {QStringLiteral("fspnkey"), fspnKey},
                                                 {QStringLiteral("idiplannee"), niveau},
                                                 {QStringLiteral("etudchaine"), chaine}});
}

QList<QVariantMap> F1_Editer::recupererExport()
{
    // Each column is read as text with null as empty, so that one missing value does not empty
    // the whole line on databases where a concatenation with null is null.
    const QString separateur = QStringLiteral("||'|'||");
    QString selection;
    for (int c = 0; c < 3; ++c) {
        // Splitting an empty string would otherwise give one empty piece, which the loop below
        // would wrap into a cast of nothing.
        QStringList colonnes = traiterChoix(QStringLiteral("K"), c, QStringLiteral(",")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString& col : colonnes)
            col = QStringLiteral("coalesce(cast(%1 as text), '')").arg(col);
        const QString partie = colonnes.join(separateur);
        // A matrix column without a tick adds nothing, not even a separator. With Nom and Grade
        // ticked, column 1 is skipped and the selection is coalesce(cast(adr_nom as text),
        // '')||'|'||coalesce(cast(fgra_code as text), '').
        if (partie.isEmpty())
            continue;
        selection += (selection.isEmpty() ? QString() : separateur) + partie;
    }
    // The columns are the program's own names; the login key is bound.
    const QString sql = QStringLiteral("select %1 from vrel_exportation_dossier where dlog_key = ? order by adr_nom, adr_prenom").arg(selection);
    return application()->superDataBus()->executeSQLQuery(sql, QVariantList{application()->agent()});
}

QString F1_Editer::traiterChoix(const QString& kind, int rang, const QString& separateur) const
{
    QStringList choix;
    const int colonnes = expMatrix_->numberOfColumns();
    // With three columns, a rang of 1 gives the range 1 to 2, thus column 1 alone, and a rang of 3
    // gives 0 to 3, thus the whole matrix.
    const int debut = rang < colonnes ? rang : 0, fin = rang < colonnes ? rang + 1 : colonnes;
    for (int c = debut; c < fin; ++c)
        for (int r = 0; r < expMatrix_->numberOfRows(); ++r) {
            const QAbstractButton* cell = expMatrix_->cellAtRow(r, c);
            // Positions without a cell are passed over, and state 1 is the ticked one. A kind
            // other than "K" yields the title.
            if (cell && ui::Matrix::state(cell) == 1)
                choix << (kind == QLatin1String("K") ? ui::Matrix::keyEquivalent(cell) : cell->text());
        }
    return choix.join(separateur);
}
