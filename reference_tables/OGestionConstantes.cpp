/*
 * Holds two constant lists that tell the manager which windows it offers and which table changes
 * concern them. The menu ties a tag to a window class and its label; the routing list names the
 * same classes again beside their tables. The class string alone joins the two, so a class renamed
 * in one list has to be renamed in the other. No state is kept: both lists are built anew at each
 * call.
 */
#include "OGestionConstantes.h"

QList<EntreeMenu> OGestionConstantes::menu() const
{
    // The tag is the number given to load(): 14 opens the budgets, 13 the teaching sites.
    // Renumbering an entry changes the window such a call opens.
    return {
        {1, "OConstanteGrades", "Grades"},
        {2, "OConstanteDomaines", "Domaines"},
        {3, "OConstanteVocations", "Vocations"},
        {4, "OConstanteSpecialites", "Spécialités"},
        {5, "OConstanteLangues", "Langues"},
        {6, "OConstanteSections", "Sections"},
        {7, "OConstanteDisciplines", "Disciplines"},
        {8, "OConstanteFilieres", "Filières"},
        {9, "OConstanteHoraireCodes", "Codes horaires"},
        {10, "OConstanteHoraireModes", "Modes horaires"},
        {11, "OConstanteElements", "Eléments d'examen"},
        {12, "OConstanteTypeEc", "Types d'E.C."},
        {13, "OConstanteLocalisations", "Localisations"},
        {14, "OConstanteBudgets", "Budgets"},
        {15, "OConstanteSupplement", "Supplément au diplôme"},
        {16, "OConstanteResponsabilites", "Responsabilités"},
    };
}

// A window may follow several tables: the disciplines one is named for its own table and for
// VREL_FORMATION_REPARTITION_CNU.
QList<Routage> OGestionConstantes::routages() const
{
    // One window per table; the sections window receives none.
    return {
        {{"VREL_FORMATION_GRADE"}, "OConstanteGrades", false},
        {{"VREL_FORMATION_DOMAINE"}, "OConstanteDomaines", false},
        {{"VREL_FORMATION_VOCATION"}, "OConstanteVocations", false},
        {{"VREL_FORMATION_SPECIALITE"}, "OConstanteSpecialites", false},
        {{"VREL_FORMATION_LANGUE"}, "OConstanteLangues", false},
        {{"VREL_FORMATION_DISCIPLINE", "VREL_FORMATION_REPARTITION_CNU"}, "OConstanteDisciplines", false},
        {{"VREL_FORMATION_FILIERE"}, "OConstanteFilieres", false},
        {{"VREL_MAQUETTE_HORAIRE_CODE"}, "OConstanteHoraireCodes", false},
        {{"VREL_MAQUETTE_HORAIRE_MODE"}, "OConstanteHoraireModes", false},
        {{"VREL_EXAMEN_ELEMENT"}, "OConstanteElements", false},
        {{"VREL_MAQUETTE_TYPE_EC"}, "OConstanteTypeEc", false},
        {{"VREL_CONSTANTE_LOCALISATION"}, "OConstanteLocalisations", false},
        {{"VREL_CONSTANTE_BUDGET"}, "OConstanteBudgets", false},
        {{"VREL_CONSTANTE_SUPPLEMENT"}, "OConstanteSupplement", false},
        {{"VREL_CONSTANTE_RESPONSABILITE"}, "OConstanteResponsabilites", false},
    };
}
