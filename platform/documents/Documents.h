#pragma once
// Documents: report templates rendered to PDF or EPS, bar codes, spreadsheet texts, printing.
#include "documents/Code128.h"
#include "documents/Printing.h"
#include "documents/ReportRenderer.h"
#include "documents/ReportTemplate.h"
#include "documents/ResourceLookup.h"
#include "documents/RowSource.h"
#include "documents/Spreadsheet.h"
#include "documents/TemporaryNames.h"
