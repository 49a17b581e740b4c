/*
 * Builds Excel workbooks from datasets with libxlsxwriter in three layouts: one sheet per trading
 * partner, a plain table of one dataset, and a single-sheet return document. For the partner
 * layout, ExcelKindInfo picks field names and captions, CollectExcelData groups the documents into
 * a partner table and a line table, and WriteExcelWorkbook turns these into sheets; both steps
 * need the same kind, since its field names define the tables' columns. The return exports fill a
 * TReturnSheet that WriteReturnSheet lays out. Every writer runs inside WriteFileReplacing, which
 * works on a temporary file and moves it over the target only if the writer returns without
 * throwing. Library errors are collected while writing, and the first is thrown after the workbook
 * is closed.
 */
#include "export/ExcelExport.h"

#include "CommonFunction.h"
#include "NumberText.h"
#include "ui/uFormUIUtils.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <cmath>
#include <filesystem>
#include <xlsxwriter.h>

namespace tessaro {
namespace {

// Partner ids that differ only in case or outer blanks count as one partner: " ab1" and "AB1" both
// give "ab1". Grouping in CollectExcelData and the line lookup in WriteWorkbook must use this same
// key, or lines would miss their sheet.
QString partnerKey(const QString& AId) {
    return AId.trimmed().toLower();
}

// Rounds to two decimals, halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35. The
// cell then holds the rounded value, where a number format alone would only change its display.
double cents(double AValue) {
    return std::round(AValue * 100.0) / 100.0;
}

/// The closing of a workbook that failed half way; libxlsxwriter needs the close to free it.
struct TWorkbookCloser {
    // Runs on an early exit only; the normal path releases the pointer and closes the workbook
    // itself so that it can read the error code.
    void operator()(lxw_workbook* AWorkbook) const { workbook_close(AWorkbook); }
};

// The returned array is a temporary, so its constData() may be used only within the same full
// expression, as the library calls here do.
QByteArray utf8(const QString& AText) {
    return AText.toUtf8();
}

} // namespace

// Kind 1 is the supplier side and every other value the client side. Within the client side 2
// means returns, and any remaining number falls through to orders, so an unknown kind gives the
// order fields rather than an error.
TExcelKindInfo ExcelKindInfo(int ADocKind) {
    TExcelKindInfo info;
    info.DocKind = ADocKind;
    if (ADocKind == 1) {
        info.PartnerIdField = QStringLiteral("Supplier_id");
        info.PartnerNameField = QStringLiteral("Supplier_Name");
        info.AmountField = QStringLiteral("AMOUNT");
        info.AmountCaption = QStringLiteral("进货数量");
        info.PartnerCaption = QStringLiteral("供应商名称");
        info.FileSuffix = QStringLiteral("(进货单)");
    } else {
        info.PartnerIdField = QStringLiteral("Client_ID");
        info.PartnerNameField = QStringLiteral("Client_Name");
        info.AmountField = ADocKind == 2 ? QStringLiteral("REJECT_AMOUNT") : QStringLiteral("ORDER_AMOUNT");
        info.AmountCaption = ADocKind == 2 ? QStringLiteral("退货数量") : QStringLiteral("订货数量");
        info.PartnerCaption = QStringLiteral("客户名称");
        info.FileSuffix = ADocKind == 2 ? QStringLiteral("(退货单)") : QStringLiteral("(报订单)");
    }
    return info;
}

// Walks the details once to index them by document key, then walks the master and accumulates
// partners and lines in plain vectors, and fills the two result datasets last. Document keys are
// compared exactly as text, while partner ids go through partnerKey. The master must have the key,
// partner and both total fields; book fields missing from the details just give empty values.
TExcelExportData CollectExcelData(Dataset& AMaster, Dataset& ADetail, const QString& ACheckField,
                                  const QString& AKeyField, const TExcelKindInfo& AKind) {
    TExcelExportData data;
    // WriteWorkbook reads these columns by number: 0 id, 1 name, 2 Total_SY, 3 Total_MY. Changing
    // the order here means changing the ValueAt calls there.
    data.Partners =
        std::make_unique<Dataset>(std::vector<FieldDef>{{AKind.PartnerIdField, FieldType::String},
                                                        {AKind.PartnerNameField, FieldType::String},
                                                        {QStringLiteral("Total_SY"), FieldType::Float},
                                                        {QStringLiteral("Total_MY"), FieldType::Float}});
    // Also read by number in WriteWorkbook: 3 is the title, 4 the ISBN, 5 the price, 6 the
    // discount, 7 the publisher, 8 the date and 9 the amount.
    data.Lines =
        std::make_unique<Dataset>(std::vector<FieldDef>{{AKind.PartnerIdField, FieldType::String},
                                                        {AKind.PartnerNameField, FieldType::String},
                                                        {QStringLiteral("BOOK_ID"), FieldType::String},
                                                        {QStringLiteral("BOOK_NAME"), FieldType::String},
                                                        {QStringLiteral("ISBN"), FieldType::String},
                                                        {QStringLiteral("PRICE"), FieldType::Float},
                                                        {QStringLiteral("DISCOUNT"), FieldType::Float},
                                                        {QStringLiteral("PublishComName"), FieldType::String},
                                                        {QStringLiteral("PublishDate"), FieldType::String},
                                                        {AKind.AmountField, FieldType::Float}});
    // Both filter states are remembered because the export must see all rows, including those a
    // filter currently hides, and the caller's view has to come back afterwards.
    const bool masterFiltered = AMaster.Filtered();
    const bool detailFiltered = ADetail.Filtered();
    AMaster.SetFiltered(false);
    ADetail.SetFiltered(false);
    const auto restore = [&] {
        AMaster.SetFiltered(masterFiltered);
        ADetail.SetFiltered(detailFiltered);
    };
    try {
        // The lines of each document, in detail order.
        QHash<QString, std::vector<QVariantList>> linesOf;
        // The field is looked up once and then read on every pass: its value follows the dataset's
        // current record. The master fields below are used the same way.
        const Field& lineKey = ADetail.FieldByName(AKeyField);
        const Field* bookId = ADetail.FindField(QStringLiteral("BOOK_ID"));
        // An optional field that the details lack yields a null value instead of an exception.
        const auto text = [&ADetail](const char* AName) {
            const Field* f = ADetail.FindField(QString::fromLatin1(AName));
            return f ? f->Value() : QVariant();
        };
        // Each entry has eight values: 0 book id, 1 trimmed title, 2 ISBN, 3 price, 4 discount, 5
        // publisher, 6 publishing date, 7 amount. The merge below relies on these positions.
        // Unlike the others, the amount field is required.
        for (ADetail.First(); !ADetail.Eof(); ADetail.Next())
            linesOf[lineKey.AsString()].push_back(
                {bookId ? bookId->AsString() : QString(), text("BOOK_NAME").toString().trimmed(),
                 text("ISBN"), text("PRICE"), text("DISCOUNT"), text("PublishComName"), text("PublishDate"),
                 ADetail.FieldByName(AKind.AmountField).AsFloat()});

        QHash<QString, int> partnerRow;     // partner key -> row of Partners
        QHash<QString, int> bookRow;        // partner key + book -> first row of Lines
        std::vector<double> sy, my, amount; // sums, by row
        std::vector<QVariantList> partners, lines;
        // With an empty check field no document is skipped; otherwise only those whose field reads
        // as true are exported.
        const Field* check = ACheckField.isEmpty() ? nullptr : &AMaster.FieldByName(ACheckField);
        const Field& key = AMaster.FieldByName(AKeyField);
        const Field& partnerId = AMaster.FieldByName(AKind.PartnerIdField);
        const Field& partnerName = AMaster.FieldByName(AKind.PartnerNameField);
        const Field& totalSy = AMaster.FieldByName(QStringLiteral("Total_SY"));
        const Field& totalMy = AMaster.FieldByName(QStringLiteral("Total_MY"));
        for (AMaster.First(); !AMaster.Eof(); AMaster.Next()) {
            if (check && !check->Value().toBool())
                continue;
            const QString id = partnerId.AsString();
            const QString pkey = partnerKey(id);
            const auto known = partnerRow.constFind(pkey);
            // Must be settled before the lines are walked, as it decides about merging. Lines of a
            // partner's first document are all kept apart, even for the same book; later documents
            // add to the first row of that book. If the first document has book B with 3 and 5 and
            // the second has B with 2, the rows end up as 5 and 5.
            const bool hadRow = known != partnerRow.cend();
            for (const QVariantList& line : linesOf.value(key.AsString())) {
                // The zero character keeps the two parts apart; without it partner "1" with book
                // "23" and partner "12" with book "3" would share the key "123".
                const QString bkey = pkey + QChar(0) + line.at(0).toString();
                const auto found = hadRow ? bookRow.constFind(bkey) : bookRow.cend();
                if (found != bookRow.cend()) {
                    // Only the quantity is added. Price, discount, title and the other values stay
                    // those of the row that came first.
                    amount[static_cast<std::size_t>(*found)] += line.at(7).toDouble();
                    continue;
                }
                const int row = static_cast<int>(lines.size());
                // Keeps the index at the first row when a first document repeats a book, so later
                // documents add to that row and not to the repeat.
                if (!bookRow.contains(bkey))
                    bookRow.insert(bkey, row);
                lines.push_back({id, partnerName.AsString(), line.at(0), line.at(1), line.at(2), line.at(3),
                                 line.at(4), line.at(5), line.at(6)});
                // lines and amount grow together, so one row number serves both.
                amount.push_back(line.at(7).toDouble());
            }
            // The totals come from the document itself and are added once for each document,
            // whether its lines were merged or appended. The iterator is still valid here because
            // partnerRow is inserted into only on the other branch.
            if (hadRow) {
                sy[static_cast<std::size_t>(*known)] += totalSy.AsFloat();
                my[static_cast<std::size_t>(*known)] += totalMy.AsFloat();
            } else {
                // The size is taken before the push and is therefore the index of the new row. Id
                // and name are kept as the partner's first document spells them.
                partnerRow.insert(pkey, static_cast<int>(partners.size()));
                partners.push_back({id, partnerName.AsString()});
                sy.push_back(totalSy.AsFloat());
                my.push_back(totalMy.AsFloat());
            }
        }
        // The sums are appended at the end because they are final only now; they land in the last
        // columns declared for each table.
        for (std::size_t i = 0; i < partners.size(); ++i)
            data.Partners->AppendRecord(partners[i] + QVariantList{sy[i], my[i]});
        for (std::size_t i = 0; i < lines.size(); ++i)
            data.Lines->AppendRecord(lines[i] + QVariantList{amount[i]});
    } catch (...) {
        // The filters must go back on the failing path too, before the exception reaches the
        // caller.
        restore();
        throw;
    }
    restore();
    return data;
}

// Makes one valid and unique sheet name per partner, in the order given, so that the caller can
// use the same index for partner and sheet. Excel allows at most 31 characters and refuses the
// characters listed below.
QStringList ExcelSheetNames(const QStringList& APartnerNames, const QStringList& APartnerIds) {
    static const QString refused = QStringLiteral("[]:*?/\\");
    QStringList names;
    QStringList taken; // lower case: Excel compares sheet names without case
    for (int i = 0; i < APartnerNames.size(); ++i) {
        // Cutting to 28 leaves some room below the limit of 31 for a numbering suffix.
        QString name = APartnerNames.at(i).trimmed().left(28);
        for (QChar& c : name)
            if (refused.contains(c))
                c = u'_';
        // A name may not start or end with an apostrophe either.
        if (name.startsWith(u'\''))
            name[0] = u'_';
        if (name.endsWith(u'\''))
            name[name.size() - 1] = u'_';
        // A blank name falls back to the partner id, and a blank id to a fixed word. value()
        // returns an empty string if the id list is shorter than the name list.
        if (name.trimmed().isEmpty())
            name = APartnerIds.value(i).trimmed().left(28);
        if (name.isEmpty())
            name = QStringLiteral("Sheet");
        // Numbers a repeated name from 2 upwards until it is free. The name is cut again to fit
        // the suffix: 28 characters plus " (2)" would be 32, so 27 are kept and the result is
        // exactly 31; " (10)" leaves 26.
        QString unique = name;
        for (int n = 2; taken.contains(unique.toLower()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            unique = name.left(31 - suffix.size()) + suffix;
        }
        taken.append(unique.toLower());
        names.append(unique);
    }
    return names;
}

// Gives AWrite the path of a temporary file to fill and then renames that file to AFileName. If
// AWrite throws, the rename is never reached, an existing target keeps its content, and the
// temporary file is removed by its destructor.
void WriteFileReplacing(const QString& AFileName,
                        const std::function<void(const QByteArray& APath)>& AWrite) {
    const QFileInfo target(AFileName);
    // The temporary file sits in the target's own folder so that the rename stays within one file
    // system; a rename across file systems would fail.
    QTemporaryFile temporary(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open())
        throw EExcelExportError(
            QStringLiteral("无法写入文件 %1: %2").arg(AFileName, temporary.errorString()).toStdString());
    // Closing releases the handle but keeps the file and its name, so that the writer can open it
    // by path.
    temporary.close();
    const QByteArray path = QFile::encodeName(temporary.fileName());
    AWrite(path);
    std::error_code failed;
    std::filesystem::rename(std::filesystem::path(path.constData()),
                            std::filesystem::path(QFile::encodeName(target.absoluteFilePath()).constData()),
                            failed);
    if (failed)
        throw EExcelExportError(QString::fromStdString(failed.message()).toStdString());
    // After the rename nothing is left under the temporary name, so the destructor has nothing to
    // remove.
    temporary.setAutoRemove(false);
}

namespace {

// Writes one sheet per partner to path; AFileName only serves the error message. Each sheet has a
// summary in its first two rows, captions in the fifth and the lines from the sixth on. Partners
// without lines still get a sheet, with a total of 0.
void WriteWorkbook(const QString& AFileName, const QByteArray& path, TExcelExportData& AData,
                   const TExcelKindInfo& AKind, const std::function<void(int)>& AProgress) {

    Dataset& partners = *AData.Partners;
    Dataset& lines = *AData.Lines;
    // Sets the order of the sheets. It has to come before the names are collected, because sheet p
    // is matched with partner row p.
    partners.Sort(AKind.PartnerIdField);
    // Lines keep their order within a partner; the index is built in one pass.
    QHash<QString, std::vector<int>> linesOf;
    // The lists hold row numbers of the line table, so that table must not be sorted or changed
    // until the sheets are written.
    for (int r = 0; r < lines.RecordCount(); ++r)
        linesOf[partnerKey(lines.ValueAt(r, 0).toString())].push_back(r);
    QStringList names, ids;
    for (int r = 0; r < partners.RecordCount(); ++r) {
        ids << partners.ValueAt(r, 0).toString();
        names << partners.ValueAt(r, 1).toString();
    }
    const QStringList sheetNames = ExcelSheetNames(names, ids);

    lxw_workbook_options options{};
    // The mode that saves memory needs cells in rising row order, but the total in the second row
    // is written after the lines, so it has to stay off.
    options.constant_memory = LXW_FALSE;
    std::unique_ptr<lxw_workbook, TWorkbookCloser> book(workbook_new_opt(path.constData(), &options));
    if (!book)
        throw EExcelExportError(QStringLiteral("无法创建工作簿 %1").arg(AFileName).toStdString());
    // Makes a format owned by the workbook, which frees it on closing. Bold formats also get the
    // caption font; black and a null number format leave the library's defaults.
    const auto format = [&book](bool ABold, lxw_color_t AColor, const char* ANumber) {
        lxw_format* f = workbook_add_format(book.get());
        if (ABold) {
            format_set_bold(f);
            format_set_font_name(f, "宋体");
        }
        if (AColor != LXW_COLOR_BLACK)
            format_set_font_color(f, AColor);
        if (ANumber)
            format_set_num_format(f, ANumber);
        return f;
    };
    // The title row's font colour is the Windows colour value 16711680 (blue in the third byte).
    const lxw_color_t titleColor = WinColor(16711680).rgb() & 0xFFFFFF;
    lxw_format* title = format(true, titleColor, nullptr);
    lxw_format* titleText = format(true, titleColor, "@");
    lxw_format* titleMoney = format(true, titleColor, "￥0.00");
    lxw_format* header = format(true, LXW_COLOR_BLACK, nullptr);
    lxw_format* headerText = format(true, LXW_COLOR_BLACK, "@");
    lxw_format* headerMoney = format(true, LXW_COLOR_BLACK, "￥0.00");
    lxw_format* headerPercent = format(true, LXW_COLOR_BLACK, "0.00%");
    lxw_format* textFormat = format(false, LXW_COLOR_BLACK, "@");
    lxw_format* money = format(false, LXW_COLOR_BLACK, "￥0.00");
    lxw_format* percent = format(false, LXW_COLOR_BLACK, "0.00%");
    lxw_format* date = format(false, LXW_COLOR_BLACK, "yyyy-mm-dd");

    const bool hasMoney = AKind.HasMoney();
    // The discount takes column F when the kind has money, which moves the quantity to G; without
    // it the quantity itself is in F.
    const lxw_col_t amountCol = hasMoney ? 6 : 5;
    lxw_error error = LXW_NO_ERROR;
    // Remembers the first error and lets writing go on; the error is thrown after the close.
    const auto check = [&error](lxw_error AError) {
        if (AError != LXW_NO_ERROR && error == LXW_NO_ERROR)
            error = AError;
    };
    const auto str = [&](lxw_worksheet* ASheet, lxw_row_t ARow, lxw_col_t ACol, const QString& AText,
                         lxw_format* AFormat) {
        // An empty text with a format becomes a blank cell that keeps the format; without a format
        // the cell is not written at all.
        if (!AText.isEmpty())
            check(worksheet_write_string(ASheet, ARow, ACol, utf8(AText).constData(), AFormat));
        else if (AFormat)
            check(worksheet_write_blank(ASheet, ARow, ACol, AFormat));
    };
    for (int p = 0; p < partners.RecordCount(); ++p) {
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), utf8(sheetNames.at(p)).constData());
        if (!sheet)
            throw EExcelExportError(QStringLiteral("无法添加工作表 %1").arg(sheetNames.at(p)).toStdString());
        check(worksheet_set_column(sheet, 0, 0, 14, textFormat));
        check(worksheet_set_column(sheet, 1, 1, 20, nullptr));
        if (hasMoney)
            check(worksheet_set_column(sheet, 2, 2, 12, money));
        check(worksheet_set_column(sheet, 3, 3, 12, money));
        if (hasMoney)
            check(worksheet_set_column(sheet, 5, 5, 8.43, percent));
        // A row format takes precedence over the column formats for cells without one of their
        // own, so the title and caption rows look the same beyond the last caption.
        check(worksheet_set_row(sheet, 0, LXW_DEF_ROW_HEIGHT, title));
        check(worksheet_set_row(sheet, 4, LXW_DEF_ROW_HEIGHT, header));

        str(sheet, 0, 0, AKind.PartnerCaption, titleText);
        str(sheet, 0, 1, QStringLiteral("总册数"), title);
        if (hasMoney)
            str(sheet, 0, 2, QStringLiteral("总实洋"), titleMoney);
        str(sheet, 0, 3, QStringLiteral("总码洋"), titleMoney);
        str(sheet, 1, 0, partners.ValueAt(p, 1).toString(), textFormat);
        if (hasMoney)
            check(worksheet_write_number(sheet, 1, 2, cents(partners.ValueAt(p, 2).toDouble()), money));
        check(worksheet_write_number(sheet, 1, 3, cents(partners.ValueAt(p, 3).toDouble()), money));

        QStringList captions{QStringLiteral("ISBN"), QStringLiteral("图书名称"), QStringLiteral("定价"),
                             QStringLiteral("出版社"), QStringLiteral("出版日期")};
        if (hasMoney)
            captions << QStringLiteral("折扣");
        captions << AKind.AmountCaption;
        // The column number picks the format: ISBN as text, price as money, the sixth column as
        // percent only if it is the discount. Captions must therefore stay in the column order of
        // the lines below.
        for (int c = 0; c < captions.size(); ++c) {
            lxw_format* f = c == 0                 ? headerText
                            : c == 2               ? headerMoney
                            : (hasMoney && c == 5) ? headerPercent
                                                   : header;
            str(sheet, 4, static_cast<lxw_col_t>(c), captions.at(c), f);
        }
        double total = 0;
        lxw_row_t row = 5;
        for (const int r : linesOf.value(partnerKey(partners.ValueAt(p, 0).toString()))) {
            str(sheet, row, 0, lines.ValueAt(r, 4).toString(), textFormat);
            str(sheet, row, 1, lines.ValueAt(r, 3).toString(), nullptr);
            check(worksheet_write_number(sheet, row, 2, cents(lines.ValueAt(r, 5).toDouble()), money));
            str(sheet, row, 3, lines.ValueAt(r, 7).toString(), nullptr);
            const QString published = lines.ValueAt(r, 8).toString();
            // Only the first ten characters are parsed, so "2020-05-01 00:00:00" becomes a real
            // date cell. A value such as "2020-05" is no full ISO date and is written as the text
            // it is.
            const QDate day = QDate::fromString(published.left(10), Qt::ISODate);
            if (day.isValid()) {
                lxw_datetime when{day.year(), day.month(), day.day(), 0, 0, 0};
                check(worksheet_write_datetime(sheet, row, 4, &when, date));
            } else {
                str(sheet, row, 4, published, nullptr);
            }
            // A missing discount leaves the cell empty instead of showing 0.00%. The value is
            // written unscaled, so 0.65 shows as 65.00%.
            if (hasMoney && !lines.ValueAt(r, 6).isNull())
                check(worksheet_write_number(sheet, row, 5, lines.ValueAt(r, 6).toDouble(), percent));
            const double quantity = lines.ValueAt(r, 9).toDouble();
            check(worksheet_write_number(sheet, row, amountCol, quantity, nullptr));
            total += quantity;
            ++row;
        }
        // The number of copies is known only after the lines, hence this late write into the
        // second row.
        check(worksheet_write_number(sheet, 1, 1, total, nullptr));
        // Reports the count of finished sheets, starting at 1. If the callback throws, the
        // workbook is closed during unwinding and the target stays untouched.
        if (AProgress)
            AProgress(p + 1);
    }
    // The pointer is released first, or the closer would close the workbook a second time. The
    // close is what writes the file, so its result counts as much as those of the cell calls, but
    // an earlier error has priority.
    const lxw_error closed = workbook_close(book.release());
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR)
        throw EExcelExportError(QString::fromUtf8(lxw_strerror(error)).toStdString());
}

} // namespace

// Writes the field names in bold into the first row and one row per record below, with the column
// order of the dataset. It uses the same temporary file, error collection and closing steps as the
// partner workbook.
void WriteDatasetWorkbook(const QString& AFileName, Dataset& AData) {
    WriteFileReplacing(AFileName, [&](const QByteArray& APath) {
        std::unique_ptr<lxw_workbook, TWorkbookCloser> book(workbook_new(APath.constData()));
        if (!book)
            throw EExcelExportError(QStringLiteral("无法创建工作簿 %1").arg(AFileName).toStdString());
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), nullptr);
        lxw_format* bold = workbook_add_format(book.get());
        format_set_bold(bold);
        lxw_error error = LXW_NO_ERROR;
        const auto check = [&error](lxw_error AError) {
            if (AError != LXW_NO_ERROR && error == LXW_NO_ERROR)
                error = AError;
        };
        for (int c = 0; c < AData.FieldCount(); ++c)
            check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                         utf8(AData.Fields(c).FieldName()).constData(), bold));
        for (int r = 0; r < AData.RecordCount(); ++r)
            for (int c = 0; c < AData.FieldCount(); ++c) {
                const QVariant value = AData.ValueAt(r, c);
                const auto row = static_cast<lxw_row_t>(r + 1);
                const auto col = static_cast<lxw_col_t>(c);
                // Null values leave their cell empty, so they can be told from 0.
                if (value.isNull())
                    continue;
                // The stored type decides, not the look of the text: a string of digits stays text
                // and keeps its leading zeros. Numbers pass through double, which holds integers
                // exactly up to 2^53.
                const QMetaType::Type type = static_cast<QMetaType::Type>(value.typeId());
                const bool number = type == QMetaType::Int || type == QMetaType::LongLong ||
                                    type == QMetaType::Double || type == QMetaType::UInt ||
                                    type == QMetaType::ULongLong;
                if (number)
                    check(worksheet_write_number(sheet, row, col, value.toDouble(), nullptr));
                else if (type == QMetaType::QDateTime)
                    check(worksheet_write_string(
                        sheet, row, col,
                        utf8(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))).constData(),
                        nullptr));
                else
                    check(
                        worksheet_write_string(sheet, row, col, utf8(value.toString()).constData(), nullptr));
            }
        const lxw_error closed = workbook_close(book.release());
        if (error == LXW_NO_ERROR)
            error = closed;
        if (error != LXW_NO_ERROR)
            throw EExcelExportError(QString::fromUtf8(lxw_strerror(error)).toStdString());
    });
}

// Connects the partner layout with the safe replacement of the target; sorts AData.Partners as a
// side effect.
void WriteExcelWorkbook(const QString& AFileName, TExcelExportData& AData, const TExcelKindInfo& AKind,
                        const std::function<void(int)>& AProgress) {
    WriteFileReplacing(AFileName, [&](const QByteArray& APath) {
        WriteWorkbook(AFileName, APath, AData, AKind, AProgress);
    });
}

} // namespace tessaro

namespace tessaro {

namespace {

// One acknowledgement sheet: head pairs, line columns and rows, money pairs.
struct TReturnSheet {
    // Serves both as the heading in the first cell and as the sheet's name, so it has to obey
    // Excel's rules for sheet names.
    QString Title = QStringLiteral("回告单");
    QList<QPair<QString, QString>> Head;
    // Column n of each entry in Rows belongs under caption n; nothing checks that the two agree.
    QStringList Captions;
    QList<QVariantList> Rows; // texts and numbers
    // May stay empty; then no amounts follow the lines.
    QList<QPair<QString, double>> Money;
};

// Layout, counted from 0: heading in row 0, head pairs in row 1, captions in row 3, lines from row
// 4, then an empty row and the amounts.
void WriteReturnSheet(const QString& AFileName, const TReturnSheet& ASheet) {
    WriteFileReplacing(AFileName, [&](const QByteArray& APath) {
        lxw_workbook_options options{};
        std::unique_ptr<lxw_workbook, TWorkbookCloser> book(workbook_new_opt(APath.constData(), &options));
        if (!book)
            throw EExcelExportError(QStringLiteral("无法创建工作簿 %1").arg(AFileName).toStdString());
        lxw_format* bold = workbook_add_format(book.get());
        format_set_bold(bold);
        lxw_format* money = workbook_add_format(book.get());
        format_set_num_format(money, "0.00");
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), utf8(ASheet.Title).constData());
        if (!sheet)
            throw EExcelExportError(QStringLiteral("无法添加工作表").toStdString());
        lxw_error error = LXW_NO_ERROR;
        const auto check = [&error](lxw_error AError) {
            if (AError != LXW_NO_ERROR && error == LXW_NO_ERROR)
                error = AError;
        };
        const auto text = [&](lxw_row_t ARow, lxw_col_t ACol, const QString& AText, lxw_format* AFormat) {
            if (!AText.isEmpty())
                check(worksheet_write_string(sheet, ARow, ACol, utf8(AText).constData(), AFormat));
        };
        check(worksheet_set_column(sheet, 0, 0, 16, nullptr));
        check(worksheet_set_column(sheet, 1, 1, 30, nullptr));
        text(0, 0, ASheet.Title, bold);
        lxw_col_t col = 0;
        // Caption and value stand side by side, so pair i takes columns 2i and 2i + 1; four pairs
        // fill columns 0 to 7.
        for (const auto& [caption, value] : ASheet.Head) {
            text(1, col++, caption, bold);
            text(1, col++, value, nullptr);
        }
        for (int c = 0; c < ASheet.Captions.size(); ++c)
            text(3, static_cast<lxw_col_t>(c), ASheet.Captions.at(c), bold);
        lxw_row_t row = 4;
        for (const QVariantList& line : ASheet.Rows) {
            for (int c = 0; c < line.size(); ++c) {
                const QVariant& value = line.at(c);
                // The type put into the row chooses the cell: a double becomes a number shown with
                // two decimals, everything else is written as text. The functions that build rows
                // control this by using FieldNumber or FieldText.
                if (value.typeId() == QMetaType::Double)
                    check(worksheet_write_number(sheet, row, static_cast<lxw_col_t>(c), value.toDouble(),
                                                 money));
                else
                    text(row, static_cast<lxw_col_t>(c), value.toString(), nullptr);
            }
            ++row;
        }
        // Leaves one empty row before the amounts: three lines fill rows 4 to 6, and the first
        // amount goes to row 8.
        ++row;
        for (const auto& [caption, value] : ASheet.Money) {
            text(row, 0, caption, bold);
            check(worksheet_write_number(sheet, row++, 1, value, money));
        }
        const lxw_error closed = workbook_close(book.release());
        if (error == LXW_NO_ERROR)
            error = closed;
        if (error != LXW_NO_ERROR)
            throw EExcelExportError(QString::fromUtf8(lxw_strerror(error)).toStdString());
    });
}

// A field that the dataset lacks reads as empty text, so an export still works with a result that
// has fewer columns.
QString FieldText(const Dataset& AData, const QString& AField) {
    const Field* field = AData.FindField(AField);
    return field ? field->AsString() : QString();
}

// Missing fields and texts that are not numbers count as 0.
double FieldNumber(const Dataset& AData, const QString& AField) {
    return ReadNumber(FieldText(AData, AField)).value_or(0.0);
}

// Reads the entered amounts and derives the last one. The error amount is added with its own sign,
// while logistics and other fees are subtracted: 1000, -20.5, 15 and 4.5 give 960. Only the result
// is rounded; unreadable input counts as 0.
QList<QPair<QString, double>> MoneyRows(const TReturnMoneyInfo& AMoney) {
    const auto read = [](const QString& AText) { return ReadNumber(AText).value_or(0.0); };
    const double total = read(AMoney.totalSy);
    const double error = read(AMoney.errorSy);
    const double fee = read(AMoney.logisticsFee);
    const double other = read(AMoney.otherFee);
    return {{QStringLiteral("总实洋"), total},
            {QStringLiteral("差错实洋"), error},
            {QStringLiteral("物流费用"), fee},
            {QStringLiteral("其它"), other},
            {QStringLiteral("实际实洋"), RoundHalfAway(total + error - fee - other, 2)}};
}

// The ten captions shared by both acknowledgement exports. Their order is tied to the field lists
// given to LineRows and to the positions it treats specially.
const QStringList& LineCaptions() {
    static const QStringList captions{QStringLiteral("ISBN"),     QStringLiteral("图书名称"),
                                      QStringLiteral("定价"),     QStringLiteral("退货折扣"),
                                      QStringLiteral("确认折扣"), QStringLiteral("退货数"),
                                      QStringLiteral("实收数"),   QStringLiteral("差错数"),
                                      QStringLiteral("差错实洋"), QStringLiteral("备注")};
    return captions;
}

// The line rows over the named fields: ISBN, title, price, discounts, quantities, error count and
// amount, remark (already readable, or coded and read here).
QList<QVariantList> LineRows(Dataset& ALines, const QStringList& AFields, bool ACodedMemo) {
    QList<QVariantList> rows;
    // Reading the lines moves the dataset's current record, so its position is kept and set again
    // at the end.
    const int current = ALines.RecNo();
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        QVariantList row;
        for (int i = 0; i < AFields.size(); ++i) {
            const QString& field = AFields.at(i);
            // Positions have fixed meanings: 1 is the title, which falls back to rbookname when
            // empty; 2 and 8 are price and error amount and become numbers; 9 is the remark. The
            // rest, including the quantities, stays text.
            if (i == 1) {
                const QString title = FieldText(ALines, field);
                row << (title.isEmpty() ? FieldText(ALines, QStringLiteral("rbookname")) : title);
            } else if (i == 2 || i == 8) {
                row << FieldNumber(ALines, field);
            } else if (i == 9 && ACodedMemo) {
                // GetMemo needs two lists to work with; only the readable text it returns is used
                // here.
                QStringList codes, values;
                row << GetMemo(codes, values, FieldText(ALines, field));
            } else {
                row << FieldText(ALines, field);
            }
        }
        rows << row;
    }
    // A record number of 0 or below names no record to return to.
    if (current > 0)
        ALines.SetRecNo(current);
    return rows;
}

} // namespace

// Exports the acknowledgement while it is being created. The remark in these lines is still coded,
// hence the true passed to LineRows. The creation time is cut to ten characters, which leaves the
// date of a "yyyy-MM-dd HH:mm:ss" text.
void TExportExeclFileCreateReturn::Export(const QString& AFileName, const Dataset& AHeader, Dataset& ALines,
                                          const TReturnMoneyInfo& AMoney) {
    TReturnSheet sheet;
    sheet.Head = {{QStringLiteral("客户名称"), FieldText(AHeader, QStringLiteral("CLIENT_NAME"))},
                  {QStringLiteral("客户单号"), FieldText(AHeader, QStringLiteral("clientErpRejectId"))},
                  {QStringLiteral("退货日期"), FieldText(AHeader, QStringLiteral("CREATE_TIME")).left(10)},
                  {QStringLiteral("单据号"), FieldText(AHeader, QStringLiteral("reject_no"))}};
    sheet.Captions = LineCaptions();
    // The order follows LineCaptions. TempNum supplies the error count and Code the error amount,
    // which LineRows reads as a number.
    sheet.Rows = LineRows(ALines,
                          {QStringLiteral("ISBN"), QStringLiteral("BOOK_NAME"), QStringLiteral("PRICE"),
                           QStringLiteral("DISCOUNT"), QStringLiteral("confirm_discount"),
                           QStringLiteral("REJECT_AMOUNT"), QStringLiteral("confirm_amount"),
                           QStringLiteral("TempNum"), QStringLiteral("Code"), QStringLiteral("Memo")},
                          true);
    sheet.Money = MoneyRows(AMoney);
    WriteReturnSheet(AFileName, sheet);
}

// Exports an acknowledgement from a row of the query list. Its lines carry a readable remark, so
// nothing is decoded, and the time is written in full.
void TExportExeclFileQueryReturn::Export(const QString& AFileName, const Dataset& AListRow, Dataset& ALines,
                                         const TReturnMoneyInfo& AMoney) {
    TReturnSheet sheet;
    // Code in the list row is the acknowledgement number, whereas Code in the lines below is the
    // error amount; the two datasets use the name differently.
    sheet.Head = {{QStringLiteral("回告单号"), FieldText(AListRow, QStringLiteral("Code"))},
                  {QStringLiteral("客户名称"), FieldText(AListRow, QStringLiteral("netclient_name"))},
                  {QStringLiteral("客户单号"), FieldText(AListRow, QStringLiteral("clientErpRejectId"))},
                  {QStringLiteral("退货单号"), FieldText(AListRow, QStringLiteral("erp_reject_no"))},
                  {QStringLiteral("回告日期"), FieldText(AListRow, QStringLiteral("create_time"))}};
    sheet.Captions = LineCaptions();
    sheet.Rows = LineRows(ALines,
                          {QStringLiteral("isbn"), QStringLiteral("rbookname"), QStringLiteral("price"),
                           QStringLiteral("discount"), QStringLiteral("confirm_discount"),
                           QStringLiteral("reject_amount"), QStringLiteral("confirm_amount"),
                           QStringLiteral("TempNum"), QStringLiteral("Code"), QStringLiteral("memo")},
                          false);
    sheet.Money = MoneyRows(AMoney);
    WriteReturnSheet(AFileName, sheet);
}

// Exports a return to a supplier. Its seven columns differ from those of the acknowledgements, so
// the rows are built here instead of in LineRows, and Money stays empty, which leaves the amounts
// out.
void TExeclRejectBase::Export(const QString& AFileName, const Dataset& AHeader, Dataset& ALines) {
    TReturnSheet sheet;
    sheet.Title = QStringLiteral("退货单");
    sheet.Head = {{QStringLiteral("退货单号"), FieldText(AHeader, QStringLiteral("erp_reject_no"))},
                  {QStringLiteral("供应商"), FieldText(AHeader, QStringLiteral("erp_supplier_name"))},
                  {QStringLiteral("建单日期"), FieldText(AHeader, QStringLiteral("create_time")).left(10)},
                  {QStringLiteral("备注"), FieldText(AHeader, QStringLiteral("memo"))}};
    sheet.Captions = {QStringLiteral("包号"),  QStringLiteral("ISBN"),   QStringLiteral("图书名称"),
                      QStringLiteral("定价"),  QStringLiteral("出版社"), QStringLiteral("出版日期"),
                      QStringLiteral("退货数")};
    // The position is saved and restored as in LineRows, so that the caller's current line does
    // not change.
    const int current = ALines.RecNo();
    for (ALines.First(); !ALines.Eof(); ALines.Next())
        sheet.Rows << QVariantList{FieldText(ALines, QStringLiteral("pkg_no")),
                                   FieldText(ALines, QStringLiteral("isbn")),
                                   FieldText(ALines, QStringLiteral("book_name")),
                                   FieldNumber(ALines, QStringLiteral("price")),
                                   FieldText(ALines, QStringLiteral("publisher")),
                                   FieldText(ALines, QStringLiteral("publish_date")).left(10),
                                   FieldNumber(ALines, QStringLiteral("reject_amount"))};
    if (current > 0)
        ALines.SetRecNo(current);
    WriteReturnSheet(AFileName, sheet);
}

} // namespace tessaro
