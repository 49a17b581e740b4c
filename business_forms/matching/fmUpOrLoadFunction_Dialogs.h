#pragma once

#include "Dataset.h"

#include <QString>

namespace tessaro {

// Matching after a download, the routines that open dialogs. Kind: 0 orders, 1 allots, 2 returns.

/// Before ERP documents are made from the selected downloads: the partner wizard over the selected
/// documents without a partner, then the batch book dialog over the selected documents' open lines.
/// AWork (the caller's) is emptied and refilled. False only when the wizard was left before the end.
bool SetMatchInfo(Dataset& AMainData, Dataset& ADetailData, Dataset& AWork, int AType);
/// The batch book dialog over the lines that still need a book (IsProblem 2, 3, 4): mode "0" the
/// current document's lines (AKeyField), "1" the lines the detail's filter shows, "2" the selected lines.
/// Afterwards the detail's filter is the one before in mode "1" and none in the others. Always true.
bool BookBatchMatch(Dataset& AMainData, Dataset& ADetailData, int AType, const QString& AMode,
                    const QString& AKeyField);
/// The picture cells of the received-document grids: 1 the book dialog over the current document, 2 the
/// partner wizard for it; anything else nothing.
void GridImagMatchInfo(Dataset& AMainData, Dataset& ADetailData, int AType, const QString& AValue,
                       const QString& AKeyField);
/// The navigation page's link to the downloaded books waiting for matching (the pseudo order "10000").
void SetMatchByLoadBook();

} // namespace tessaro
