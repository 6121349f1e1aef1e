/*
 * Drives the constants window from a test: it seeds the database, starts the application, walks
 * the diploma tree to the wanted level and opens the tool. ouvrir builds on choisir, which reuses
 * a running app or starts one, and ends in fenetre. parametre, drapeaux and droits write straight
 * to the tables, whereas retirerDroit changes a record the running app already holds.
 */
#include "ConstantesFixture.h"

void ConstantesFixture::SetUp()
{
    FacultyApp::SetUp();
    // Comes after the base set-up because db is dereferenced here.
    static_cast<MaquetteBilan&>(*this).charger(*db, faculty);
}

void ConstantesFixture::parametre(const QString& cle, const QString& valeur)
{
    // Deleting first leaves one row for the key, whether or not it existed.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {cle});
    db->insertRow("Parametres", {{"paramKey", cle}, {"paramValue", valeur}});
}

Superviseur& ConstantesFixture::demarrer()
{
    ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get());
    env.temporaryFolder = temporaire.path();
    app = std::make_unique<Superviseur>(env);
    EXPECT_TRUE(app->openAdaptor());
    return *app;
}

void ConstantesFixture::drapeaux(const QVariant& deliberation, const QVariant& semestrialisation, const QVariant& mono, const QVariant& position)
{
    db->exec(QStringLiteral("UPDATE %1 SET FDIP_DELIBERATION = ?, FDIP_SEMESTRIALISATION = ?, FDIP_MONO_SEMESTRE = ?, FDIP_MONO_POSITION = ? "
                            "WHERE FDIP_CODE = 'LINF'")
                 .arg(db->tableFor("VrelFormationDiplome")),
             {deliberation, semestrialisation, mono, position});
}

void ConstantesFixture::retirerDroit(const char* droit)
{
    app->diplomeReference()->valueForKey("toVrelDroitDiplome").value<orm::RecordPtr>()->takeValueForKey("N", QLatin1String(droit));
}

void ConstantesFixture::droits(const char* maquettes, const char* bilan)
{
    // No WHERE clause: the rights change on each row of the table.
    db->exec(QStringLiteral("UPDATE %1 SET DDIP_MAQUETTES = ?, DDIP_BILAN = ?").arg(db->tableFor("VrelDroitDiplome")),
             {QString::fromLatin1(maquettes), QString::fromLatin1(bilan)});
}

OBilanConstantes& ConstantesFixture::ouvrir(int niveau)
{
    choisir(niveau).loadOutils(601);
    return fenetre();
}

Superviseur& ConstantesFixture::choisir(int niveau)
{
    // Call demarrer beforehand to keep its temporary folder, since an existing app is reused.
    auto& s = app ? *app : start();
    ui::Browser* tree = s.toDiplomes()->toUtilArbre()->browser();
    auto cliquer = [tree](int colonne, const QString& texte) {
        for (int r = 0; r < tree->numberOfRowsInColumn(colonne); ++r)
            if (tree->textAt(colonne, r) == texte)
                return tree->clickRow(r, colonne);
        // Reached only when no row matched; the failure is recorded but the next clicks still run.
        ADD_FAILURE() << "no " << texte.toStdString();
    };
    cliquer(0, "L");
    cliquer(1, "Licence Informatique");
    cliquer(2, "Informatique generale");
    const auto& lignes = s.toDiplomes()->diplomeEOD().displayedObjects();
    // The loop goes on after a match, so the last row of that level is selected last.
    for (int r = 0; r < lignes.size(); ++r)
        if (lignes[r]->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau").toInt() == niveau)
            s.toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV")->selectRow(r, false);
    return s;
}

OBilanConstantes& ConstantesFixture::fenetre()
{
    // The cast result is dereferenced, so the window must already be open.
    return *qobject_cast<OBilanConstantes*>(app->toOutils()->manager("OGestionBilans")->fenetre("OBilanConstantes"));
}

void ConstantesFixture::choisirUe(orm::DisplayGroup* ues, ui::TableView* table, const QString& code)
{
    const auto& lignes = ues->displayedObjects();
    // The index in displayedObjects serves as the table row, so both must share one order.
    for (int i = 0; i < lignes.size(); ++i)
        if (lignes[i]->valueForKey("mueCode").toString() == code)
            return table->selectRow(i, false);
    ADD_FAILURE() << "no unit " << code.toStdString();
}

QVariant ConstantesFixture::valeur(const char* sql, const QVariantList& binds)
{
    const auto r = db->rows(QString::fromLatin1(sql), binds);
    // No row gives an invalid QVariant, whose toInt() is 0 like a stored 0.
    return r.isEmpty() ? QVariant() : r.first().value(0);
}
