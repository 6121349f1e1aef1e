#pragma once
// Who may write each table of the shared database, written by hand from what each window
// checks before it saves: the oracle the walks of the server's guards are compared with. Never
// computed from the model's declaration, which it checks.
//
// How the tokens read where a row is not one diploma year's own:
//  - a row that names a speciality and a year but no level (a track, its texts, a speciality's
//    texts, mention floors): ":une" is the right on any level of that speciality in that year;
//    a track has no year of its own: the year the login works in;
//  - the texts and the charges of an element or a unit that no diploma year uses in its year are
//    open to every login (":une" holds vacuously there), its marks never are;
//  - a version column, whatever group holds it, is moved by the server's save, never by a
//    statement;
//  - a result the jury validated is set back by the jury alone: no exemption, change or delete
//    of the registrations right takes it apart;
//  - a write a procedure makes beside its own table (the registrations an element brings, a
//    cascade on delete) is listed only where a window names it as that job.
namespace droits_attendus {
struct Ligne {
    const char* entite;       // the entity's name, e.g. "VrelInscriptionSemestre"
    const char* groupe;       // "row" (keys and registration columns, i.e. every column no "columns" line names) or the name of a column group of the entity
    const char* ajout;        // who may add a row that fills this group
    const char* modification; // who may change a plain column of this group
    const char* cle;          // who may change a key column (move the row to another student, element, speciality, year...); only on the "row" line, "-" elsewhere
    const char* suppression;  // who may delete the row (only meaningful on the "row" line; "-" on other lines)
};
inline constexpr Ligne kLignes[] = {
    // C2I certificate: the whole module is the C2I list's.
    {"VrelC2IEntete", "row", "param:VREL_C2I", "param:VREL_C2I", "-", "param:VREL_C2I"},
    // The yearly settings are written, never removed.
    {"VrelC2IConstantes", "row", "param:VREL_C2I", "param:VREL_C2I", "-", "-"},
    {"VrelC2IJury", "row", "param:VREL_C2I", "param:VREL_C2I", "-", "param:VREL_C2I"},
    {"VrelC2ICompetence", "row", "param:VREL_C2I", "param:VREL_C2I", "-", "param:VREL_C2I"},
    // Attached to a part or detached, nothing else.
    {"VrelC2IRepartEc", "row", "param:VREL_C2I", "-", "-", "param:VREL_C2I"},
    {"VrelC2IRepartCompetence", "row", "param:VREL_C2I", "-", "-", "param:VREL_C2I"},
    // Candidates are added and their results written; no window removes one.
    {"VrelInscriptionC2I", "row", "param:VREL_C2I", "param:VREL_C2I", "-", "-"},
    {"VrelInscriptionC2I", "results", "param:VREL_C2I", "param:VREL_C2I", "-", "-"},
    {"VrelInscriptionC2IExternes", "row", "param:VREL_C2I", "param:VREL_C2I", "-", "-"},
    {"VrelInscriptionCcompetence", "row", "param:VREL_C2I", "param:VREL_C2I", "-", "param:VREL_C2I"},
    {"VrelInscriptionCcompetence", "results", "param:VREL_C2I", "param:VREL_C2I", "-", "-"},
    {"VrelInscriptionCcompetenceX", "row", "param:VREL_C2I", "param:VREL_C2I", "-", "param:VREL_C2I"},
    // Only read: the test platform's populations come from outside.
    {"VrelC2IPopulation", "row", "-", "-", "-", "-"},

    // A diploma's partners, admissions, progressions and schools are the habilitation list's.
    {"VrelFormationCohabilitation", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    // The disciplines tab checks no right.
    {"VrelFormationDisciplinaire", "row", "tous", "tous", "-", "tous"},
    // Admission rows are changed, never added or removed by a window.
    {"VrelFormationAdmission", "row", "-", "param:VREL_HABILITATION", "-", "-"},
    {"VrelFormationProgression", "row", "param:VREL_HABILITATION", "-", "-", "param:VREL_HABILITATION"},
    // The portal domains follow the disciplines tab: no right.
    {"PalstXmlRepartitionDomaine", "row", "tous", "-", "-", "tous"},

    // Elements and units belong to no single diploma: the curriculum right on any diploma of
    // the year edits them; the jury's constants need the jury of every diploma using them.
    {"VrelMaquetteEc", "row", "maquettes:annee", "maquettes:annee", "-", "maquettes:annee"},
    {"VrelMaquetteEc", "constantes", "maquettes:annee", "maquettes:annee bilan:toutes", "-", "-"},
    // An element's semesters are derived by the server.
    {"VrelMaquetteOrganisationEc", "row", "-", "-", "-", "-"},
    {"VrelMaquetteUe", "row", "maquettes:annee", "maquettes:annee", "-", "maquettes:annee"},
    {"VrelMaquetteUe", "constantes", "maquettes:annee", "maquettes:annee bilan:toutes", "-", "-"},
    // Rewritten by the unit's own save from its semester boxes.
    {"VrelMaquetteOrganisationUe", "row", "maquettes:annee", "maquettes:annee", "-", "maquettes:annee"},
    // The unit form may give a placement another element.
    {"VrelMaquetteRepartitionEc", "row", "maquettes:annee", "maquettes:annee", "maquettes:annee", "maquettes:annee"},
    {"VrelMaquetteRepartitionEc", "constantes", "maquettes:annee", "maquettes:annee bilan:toutes", "-", "-"},
    {"VrelMaquetteChargesAp", "row", "charges:une", "charges:une", "-", "charges:une"},
    {"VrelFormationTitre", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelMaquetteAp", "row", "maquettes:annee", "maquettes:annee", "-", "maquettes:annee"},
    {"VrelMaquetteRepartitionAp", "row", "maquettes:annee", "maquettes:annee", "-", "maquettes:annee"},
    // Group rows come from the server; the element form only changes their number.
    {"VrelMaquetteRepartitionGrp", "row", "-", "maquettes:annee", "-", "-"},
    {"VrelExportationEcEffectifs", "row", "own", "own", "-", "own"},
    {"VrelMaquetteEcLibre", "row", "maquettes:annee", "-", "-", "maquettes:annee"},
    // Made by the element's formulas; durations by the element form, absences by the jury.
    {"VrelExamenRepartitionElt", "row", "maquettes:annee bilan:toutes", "maquettes:annee bilan:toutes", "-", "-"},
    {"VrelMaquetteEcLangues", "row", "maquettes:annee", "-", "-", "maquettes:annee"},
    {"VrelMaquetteParcours", "row", "maquettes:une", "maquettes:une", "-", "maquettes:une"},
    // Texts: the texts right or the item's responsible "R", never the curriculum right alone
    // nor a mere team member; a save makes the row when missing, nothing removes it.
    {"VrelMaquetteComplementPar", "row", "complements:une R:parcours", "complements:une R:parcours", "-", "-"},
    {"VrelFormationComplementHabi", "row", "complements:une R:diplome", "complements:une R:diplome", "-", "-"},
    {"VrelFormationTraductionHabi", "row", "complements:une R:diplome", "complements:une R:diplome", "-", "-"},
    {"VrelFormationComplementLink", "row", "complements:une R:diplome", "complements:une R:diplome", "-", "complements:une R:diplome"},
    {"VrelMaquetteComplementUe", "row", "complements:une R:ue", "complements:une R:ue", "-", "-"},
    {"VrelMaquetteTraductionUe", "row", "complements:une R:ue", "complements:une R:ue", "-", "-"},
    {"VrelMaquetteComplementEc", "row", "complements:une R:ec", "complements:une R:ec", "-", "-"},
    {"VrelMaquetteTraductionEc", "row", "complements:une R:ec", "complements:une R:ec", "-", "-"},
    // The window of units taken elsewhere asks no right.
    {"VrelMaquetteUeX", "row", "tous", "tous", "-", "tous"},
    {"VrelMaquetteUeXLangues", "row", "tous", "-", "-", "tous"},

    // A test's texts: the examinations right on a diploma using its element, or its responsible.
    {"VrelExamenInformations", "row", "examens:une resp:examen", "examens:une resp:examen", "-", "-"},
    {"VrelExportationDossier", "row", "own", "own", "-", "own"},
    // Seats, anonymity, places and rooms are the examinations right's; it gives a spare seat to a
    // student, while a seat holding a mark never moves. Marks also come from the jury's sheets
    // and the examination's responsible.
    {"VrelInscriptionExamen", "row", "examens:une", "examens:une", "examens:une", "examens:une"},
    {"VrelInscriptionExamen", "notes", "-", "examens:une bilan:une resp:examen", "-", "-"},
    {"VrelInscriptionExamen", "places", "examens:une", "examens:une", "-", "-"},
    // Blocks are made by the server; a shared block's constants need every diploma using it.
    {"VrelMaquetteSemestre", "row", "-", "-", "-", "-"},
    {"VrelMaquetteSemestre", "constantes", "-", "maquettes:toutes bilan:toutes", "-", "-"},
    // Attached and detached by the curriculum right; the jury notes the session it computed.
    {"VrelMaquetteRepartitionSem", "row", "maquettes", "bilan", "-", "maquettes"},
    // Placed from the diploma year's tab, which may give a placement another unit.
    {"VrelMaquetteRepartitionUe", "row", "maquettes:une", "maquettes:une", "maquettes:une", "maquettes:une"},
    {"VrelMaquetteRepartitionUe", "constantes", "maquettes:une", "maquettes:une bilan:toutes", "-", "-"},
    // Administrative registrations come from the administrative import; the prior-experience list
    // writes the diploma-level result.
    {"VrelInscriptionEtudiant", "row", "-", "-", "-", "-"},
    {"VrelInscriptionEtudiant", "resultat", "-", "param:VREL_MORVA_VAE", "-", "-"},
    {"VrelInscriptionEtudiant", "administratif", "-", "-", "-", "-"},
    {"VrelInscriptionEtudiant", "civil", "-", "-", "-", "-"},

    // The supplement's yearly settings are changed from the reference tables; their rows exist.
    {"VrelConstanteSupplement", "row", "-", "param:VREL_HABILITATION", "-", "-"},
    // Diploma jury: titles, waiting students and diploma results of its own diploma year.
    {"VrelInscriptionTitre", "row", "bilan", "bilan", "-", "bilan"},
    {"VrelInscriptionTitreAttente", "row", "bilan", "-", "-", "-"},
    {"VrelBilanTitre", "row", "bilan", "-", "-", "-"},
    {"VrelBilanTitre", "results", "bilan", "bilan", "-", "-"},
    {"VrelFormationSupplement", "row", "-", "param:VREL_SUPPLEMENT", "-", "-"},
    {"VrelExportationSupplement", "row", "own", "own", "-", "own"},
    {"VrelExportationDaeua", "row", "own", "own", "-", "own"},
    {"VrelExportationDaeub", "row", "own", "own", "-", "own"},
    {"VrelExamenSurveillant", "row", "examens:une", "-", "-", "examens:une"},
    {"VrelExportationMaquette", "row", "own", "own", "-", "own"},
    {"VrelExportationCharges", "row", "own", "own", "-", "own"},
    {"VrelExportationControles", "row", "own", "own", "-", "own"},
    {"VrelExportationEffectifs", "row", "own", "own", "-", "own"},
    // The service sheets ask no right; printing the planned sheet stamps it.
    {"VrelMaquettePrevisionnelAp", "row", "tous", "tous", "-", "-"},
    // Only read.
    {"VrelConstanteService", "row", "-", "-", "-", "-"},
    {"VrelDroitPreference", "row", "own", "own", "-", "-"},
    // A session is registered and released by its own login, never removed.
    {"VrelDroitLock", "row", "own", "own", "-", "-"},
    {"VrelDroitMouchard", "row", "audit", "-", "-", "-"},
    // A diploma's code never changes and no diploma is deleted.
    {"VrelFormationDiplome", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "-"},
    {"VrelFormationSpecialisation", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "-"},
    {"VrelFormationHabilitation", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    // Setting a year's school replaces it.
    {"VrelFormationDoctorat", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-"},
    // Any person picker creates a person; nobody changes or removes one.
    {"PalstPersonne", "row", "tous", "-", "-", "-"},
    {"PalstIndividu", "row", "tous", "-", "-", "-"},
    // Each text is written by whoever writes the row that names it.
    {"PalstTexteMultilingue", "row",
     "complements:une R:parcours R:diplome R:ue R:ec param:VREL_SUPPLEMENT param:VREL_HABILITATION",
     "complements:une R:parcours R:diplome R:ue R:ec param:VREL_SUPPLEMENT param:VREL_HABILITATION", "-", "-"},
    // The diploma and unit teams, and a track's responsibles, ask no right; an element's staff
    // is the charges right's. A change puts another person in the row.
    {"VrelFormationResponsabilite", "row", "tous", "tous", "tous", "tous"},
    {"VrelMaquetteResponsableEc", "row", "charges:une", "charges:une", "charges:une", "charges:une"},
    {"VrelMaquetteResponsableUe", "row", "tous", "tous", "tous", "tous"},
    {"VrelMaquetteResponsablePar", "row", "tous", "tous", "tous", "tous"},
    // The examination itself is the examinations right's, never its responsible's.
    {"VrelExamenEntete", "row", "examens:une", "examens:une", "-", "examens:une"},

    // Surveys ask no right.
    {"VrelEnqueteEntete", "row", "tous", "tous", "-", "tous"},
    {"VrelEnqueteMatrice", "row", "tous", "tous", "-", "-"},
    {"VrelEnqueteEdition", "row", "tous", "tous", "-", "-"},
    {"VrelEnqueteRecuperation", "row", "tous", "-", "-", "tous"},
    // Registration-wish masks, sheets and imports need the registrations right.
    {"VrelMasqueEdition", "row", "ipedagogiques", "ipedagogiques", "-", "-"},
    {"VrelMasqueFeuilleOptique", "row", "own", "own", "-", "own"},
    // One counter per year, shared by every diploma.
    {"VrelMasqueAnonyme", "row", "ipedagogiques:annee", "ipedagogiques:annee", "-", "-"},
    {"VrelMasqueInformation", "row", "ipedagogiques", "-", "-", "-"},
    {"VrelMasqueEntete", "row", "ipedagogiques", "ipedagogiques", "-", "ipedagogiques"},
    {"VrelMasqueMatrice", "row", "ipedagogiques", "ipedagogiques", "-", "ipedagogiques"},
    // Multiple-choice grids and answers: the examinations right or the test's responsible.
    {"VrelExamenMatrice", "row", "examens:une resp:examen", "examens:une resp:examen", "-", "examens:une resp:examen"},
    {"VrelExamenRecuperation", "row", "examens:une resp:examen", "examens:une resp:examen", "-", "examens:une resp:examen"},
    {"VrelMasqueVoeux", "row", "ipedagogiques", "ipedagogiques", "-", "ipedagogiques"},

    // Reference tables: the habilitation list; a code never changes.
    {"VrelFormationFiliere", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelFormationGrade", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelFormationVocation", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelFormationSpecialite", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelFormationLangue", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelFormationDomaine", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelMaquetteHoraireCode", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelMaquetteHoraireMode", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelMaquetteTypeEc", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelExamenElement", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelConstanteResponsabilite", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelFormationDiscipline", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"VrelFormationRepartitionCnu", "row", "param:VREL_HABILITATION", "-", "-", "param:VREL_HABILITATION"},
    // The teaching sites window asks no right; a site's address goes with it.
    {"VrelConstanteLocalisation", "row", "tous", "tous", "-", "tous"},
    {"VrelConstanteBudget", "row", "param:VREL_HABILITATION", "param:VREL_HABILITATION", "-", "param:VREL_HABILITATION"},
    {"PalstAdresse", "row", "tous", "tous", "-", "tous"},

    // Errors of the exchange transcript, against the sheet's own student.
    {"VrelTraitementErreur", "row", "ipedagogiques", "-", "-", "ipedagogiques"},

    // Pedagogical registrations. Only the identification moves a row to another student (the
    // unknown student's rows onto his real registration); a row holding results moves only inside
    // that procedure, never by a statement that would hand them to another. The jury writes
    // results and no jury window registers; its grid also holds the students of a diploma year it
    // takes over by substitution. Credits come from the curriculum at registration and from the
    // jury. The exemption groups hold the session-1 mark, which the jury writes too.
    {"VrelInscriptionSemestre", "row", "ipedagogiques", "ipedagogiques", "ipedagogiques", "ipedagogiques"},
    {"VrelInscriptionSemestre", "exemption", "ipedagogiques", "ipedagogiques bilan param:VREL_MORVA_VAE", "-", "-"},
    {"VrelInscriptionSemestre", "results", "-", "bilan", "-", "-"},
    {"VrelInscriptionSemestre", "version", "-", "-", "-", "-"},
    // Baskets register units a la carte with no right.
    {"VrelInscriptionUe", "row", "ipedagogiques tous", "ipedagogiques", "ipedagogiques", "ipedagogiques"},
    {"VrelInscriptionUe", "exemption", "ipedagogiques", "ipedagogiques bilan param:VREL_MORVA_VAE", "-", "-"},
    {"VrelInscriptionUe", "results", "-", "bilan", "-", "-"},
    // A kept unit is never exempted; the sheet changes its label, coefficient and base.
    {"VrelInscriptionUeConserve", "row", "ipedagogiques", "ipedagogiques", "ipedagogiques", "ipedagogiques"},
    {"VrelInscriptionUeConserve", "exemption", "ipedagogiques", "ipedagogiques bilan", "-", "-"},
    {"VrelInscriptionUeConserve", "results", "-", "bilan", "-", "-"},
    {"VrelInscriptionUeX", "row", "ipedagogiques", "ipedagogiques", "ipedagogiques", "ipedagogiques"},
    {"VrelInscriptionUeX", "exemption", "ipedagogiques", "ipedagogiques bilan", "-", "-"},
    {"VrelInscriptionUeX", "results", "-", "bilan", "-", "-"},
    // The free-elements window registers a student to a free element of his own curriculum with
    // no right; any other element registration is the registrations right's. Setting an
    // element back to session 2 is the registrations right's refusal, inside its procedure only.
    {"VrelInscriptionEc", "row", "ipedagogiques tous", "ipedagogiques", "ipedagogiques", "ipedagogiques"},
    {"VrelInscriptionEc", "exemption", "ipedagogiques", "ipedagogiques bilan param:VREL_MORVA_VAE", "-", "-"},
    {"VrelInscriptionEc", "results", "-", "bilan", "-", "-"},
    {"VrelInscriptionEcConserve", "row", "ipedagogiques", "ipedagogiques", "ipedagogiques", "ipedagogiques"},
    {"VrelInscriptionEcConserve", "exemption", "ipedagogiques", "ipedagogiques bilan", "-", "-"},
    {"VrelInscriptionEcConserve", "results", "-", "bilan", "-", "-"},
    // Baskets and the free-elements window add and take off a-la-carte elements with no right.
    {"VrelInscriptionEcCarte", "row", "ipedagogiques tous", "ipedagogiques", "ipedagogiques", "ipedagogiques tous"},
    {"VrelInscriptionEcCarte", "exemption", "ipedagogiques", "ipedagogiques bilan", "-", "-"},
    {"VrelInscriptionEcCarte", "results", "-", "bilan", "-", "-"},
    {"VrelInscriptionEcRemplace", "row", "ipedagogiques", "-", "ipedagogiques", "-"},
    // Carrying an earlier element over links it to the current registration.
    {"VrelInscriptionEcPatrimoine", "row", "ipedagogiques", "ipedagogiques", "ipedagogiques", "-"},
    // A student's own formula: the registration sheet or the jury's element detail.
    {"VrelInscriptionEcFormule", "row", "ipedagogiques bilan", "ipedagogiques bilan", "ipedagogiques", "-"},
    // Activities come with the element registration that brings them.
    {"VrelInscriptionAp", "row", "ipedagogiques tous", "ipedagogiques", "ipedagogiques", "ipedagogiques"},
    // Examination elements come with the element registration, and with a new code in the
    // element's formulas. A mark is the jury's; the registrations right gives one only with an
    // exemption code, through its exemption procedure.
    {"VrelInscriptionElt", "row", "ipedagogiques tous maquettes:annee bilan:toutes", "ipedagogiques", "ipedagogiques", "ipedagogiques"},
    {"VrelInscriptionElt", "exemption", "-", "ipedagogiques bilan", "-", "-"},
    {"VrelInscriptionElt", "results", "-", "bilan", "-", "-"},

    // Carry-over from the previous year: the registrations right of the diploma year.
    {"VrelMaquetteReportUe", "row", "ipedagogiques:une", "-", "-", "ipedagogiques:une"},
    {"VrelMaquetteReportEc", "row", "ipedagogiques:une", "-", "-", "ipedagogiques:une"},
    {"VrelMaquetteReportAnalyse", "row", "ipedagogiques", "ipedagogiques", "-", "ipedagogiques"},
    {"VrelMaquetteReportJournal", "row", "ipedagogiques", "-", "-", "ipedagogiques"},

    // Jury constants: floors of the speciality's year are changed, never added or removed; a
    // compensation rule belongs to a block, whose level may change.
    {"VrelMaquetteMention", "row", "-", "bilan:une", "-", "-"},
    {"VrelMaquetteCompensation", "row", "bilan:toutes", "bilan:toutes", "bilan:toutes", "bilan:toutes"},
    {"VrelBilanCalcul", "row", "bilan", "bilan", "-", "-"},
    // The server stamps the holder, its client, process and date; the holder releases it.
    {"VrelBilanLock", "row", "bilan", "-", "-", "own"},
    {"VrelExportationRelevesSem", "row", "own", "own", "-", "own"},
    {"VrelMaquetteDivers", "row", "bilan:toutes", "bilan:toutes", "-", "bilan:toutes"},
    // Transcript extra lines are given by the jury, not by the registrations right.
    {"VrelInscriptionDivers", "row", "bilan", "bilan", "-", "bilan"},
    {"VrelInscriptionCompensation", "row", "bilan", "bilan", "-", "-"},
    {"VrelInscriptionCompensation", "results", "bilan", "bilan", "-", "-"},
};
}
