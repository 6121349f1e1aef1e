// The radio matrices chosen by tag: one cell on whatever was on before, in any row.
#include "MatricesRadio.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QList<int> allumees(const ui::Matrix* m)
{
    QList<int> tags;
    for (const QAbstractButton* c : m->cells())
        if (c->isChecked())
            tags << ui::Matrix::tag(c);
    return tags;
}

TEST(MatricesRadio, ATagChosenTurnsTheOthersOffInARowOrAColumn)
{
    QWidget boite;
    auto* layout = new QHBoxLayout(&boite);
    ui::Matrix* ligne = matrices::radio(&boite, layout, "ligne", {{"Masculin", 1}, {"Féminin", 2}});
    EXPECT_EQ(allumees(ligne), QList<int>{1}) << "made with its first cell on";
    matrices::choisirTag(ligne, 2);
    EXPECT_EQ(allumees(ligne), QList<int>{2});
    EXPECT_EQ(matrices::tagChoisi(ligne), 2);
    matrices::choisirTag(ligne, 7);
    EXPECT_EQ(allumees(ligne), QList<int>{2}) << "an unknown tag changes nothing";

    // One cell per row, as the documents windows place their choices.
    ui::Matrix colonne(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, &boite);
    colonne.addCell(0, 0, "Semestre impair", 1);
    colonne.addCell(1, 0, "Semestre pair", 0);
    colonne.addCell(2, 0, "Les deux semestres", -1);
    matrices::choisirTag(&colonne, 0);
    matrices::choisirTag(&colonne, -1);
    EXPECT_EQ(allumees(&colonne), QList<int>{-1});
    EXPECT_EQ(matrices::tagChoisi(&colonne), -1);
}

} // namespace
