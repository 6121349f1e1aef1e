// A new user's road to the diploma supplement's yearly settings: from a new embedded database,
// the reference-tables menu's item opens them; texts typed in the installation's country and
// language and an option chosen are saved, and read back after the window, then the program, is
// opened again.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremiersPas.h"

#include "OConstanteSupplement.h"
#include "ui/Matrix.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class ParcoursSupplement : public PremiersPas {
public:
    QAction* itemDuMenu(int tag)
    {
        for (QAction* sous : app->ui()->menuOutils->actions())
            if (sous->menu() && sous->text() == QString::fromUtf8("Tables de référence"))
                for (QAction* a : sous->menu()->actions())
                    if (a->data().toInt() == tag)
                        return a;
        return nullptr;
    }
    OConstanteSupplement* ouvrir()
    {
        QAction* item = itemDuMenu(15);
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        auto* f = qobject_cast<OConstanteSupplement*>(gestion("OGestionConstantes")->fenetre("OConstanteSupplement"));
        EXPECT_TRUE(f && f->panel()->isVisible());
        return f;
    }
};

TEST_F(ParcoursSupplement, DuMenuAuxConstantesEnregistreesPuisRelues)
{
    demarrer();
    EXPECT_EQ(app->anneeReference().toInt(), annee);
    OConstanteSupplement* f = ouvrir();
    ASSERT_TRUE(f);
    EXPECT_FALSE(app->isTVEnabled()) << "the rest of the application waits";
    EXPECT_TRUE(f->paysCombo()->currentText().startsWith("FR ---> ")) << f->paysCombo()->currentText().toStdString();
    ASSERT_TRUE(f->langueCombo()->currentText().startsWith("FR ---> ")) << f->langueCombo()->currentText().toStdString();

    f->ongletMatrix()->cellAtRow(0, 0)->click();
    f->champ("oconstTitre")->setText(QString::fromUtf8("Supplément au diplôme"));
    f->champ("oconstSTitre")->setText("Annexe descriptive");
    f->texteView()->setPlainText(QString::fromUtf8("Le présent supplément au diplôme suit le modèle européen."));
    f->ongletMatrix()->cellAtRow(0, 1)->click();
    f->optionMatrix(1)->cellAtRow(0, 1)->click();
    f->champ("oconstLOpt2")->setText(QString::fromUtf8("Crédits européens"));
    f->ongletMatrix()->cellAtRow(0, 5)->click();
    f->champ("oconstTitre4")->setText("Informations sur le contenu et les résultats obtenus");
    f->champ("oconstTitre440")->setText("Mention");
    oui("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate, [&] { f->modifierButton()->click(); });
    alerts.verify();
    f->panel()->close();
    EXPECT_TRUE(app->isTVEnabled()) << "given back when it closes";

    // Opened again, then after the program starts again on its file.
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois == 0 ? "window opened again" : "program started again");
        if (fois == 1) {
            app.reset();
            demarrer();
        }
        f = ouvrir();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->champ("oconstTitre")->text(), QString::fromUtf8("Supplément au diplôme"));
        EXPECT_EQ(f->champ("oconstSTitre")->text(), "Annexe descriptive");
        EXPECT_EQ(f->texteView()->toPlainText(), QString::fromUtf8("Le présent supplément au diplôme suit le modèle européen."));
        EXPECT_EQ(f->champ("oconstLOpt2")->text(), QString::fromUtf8("Crédits européens"));
        EXPECT_EQ(f->champ("oconstTitre4")->text(), "Informations sur le contenu et les résultats obtenus");
        EXPECT_EQ(f->champ("oconstTitre440")->text(), "Mention");
        EXPECT_EQ(f->champ("oconstTitre8")->text(), " ");
        EXPECT_EQ(ui::Matrix::tag(f->optionMatrix(1)->selectedCell()), 1);
        f->panel()->close();
    }
    alerts.verify();
}

} // namespace
