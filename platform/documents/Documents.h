#pragma once
// Documents: report templates rendered to PDF or EPS, bar codes, spreadsheet texts.
