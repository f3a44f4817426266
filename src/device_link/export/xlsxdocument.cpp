#include "device_link/export/xlsxdocument.h"

#include "common/zpathlocal.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTime>
#include <QUuid>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>

namespace {

QString temporaryFolder()
{
    return ZPathLocal::kTemp.isEmpty() ? QDir::tempPath() : ZPathLocal::kTemp;
}

bool isNumber(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

XlsxDocument::XlsxDocument()
{
    const QString folder = temporaryFolder();
    temporaryFolder_ = QFile::encodeName(folder);
    stagingFileName_ = QDir(folder).filePath(
        QStringLiteral("export_%1.xlsx").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = temporaryFolder_.data();
    options.use_zip64 = LXW_FALSE;
    workbook_ = workbook_new_opt(QFile::encodeName(stagingFileName_).constData(), &options);
    if (!workbook_)
        errorString_ = QStringLiteral("the workbook could not be made");
}

XlsxDocument::~XlsxDocument()
{
    // Never saved: nothing was written to the staging file yet.
    if (workbook_)
        lxw_workbook_free(workbook_);
}

XlsxDocument::Sheet* XlsxDocument::findSheet(const QString& name)
{
    for (const auto& sheet : sheets_) {
        if (sheet->name == name)
            return sheet.get();
    }
    return nullptr;
}

QString XlsxDocument::validSheetName(const QString& name) const
{
    QString base = name;
    for (QChar& c : base) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    }
    if (base.startsWith(QLatin1Char('\'')))
        base[0] = QLatin1Char('_');
    if (base.endsWith(QLatin1Char('\'')))
        base[base.size() - 1] = QLatin1Char('_');
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    base.truncate(kMaxSheetNameLength);

    auto taken = [this](const QString& candidate) {
        for (const auto& sheet : sheets_) {
            if (sheet->name.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QString candidate = base;
    for (int n = 2; taken(candidate); ++n) {
        const QString suffix = QStringLiteral("_%1").arg(n);
        candidate = base.left(kMaxSheetNameLength - suffix.size()) + suffix;
    }
    return candidate;
}

QString XlsxDocument::addSheet(const QString& name)
{
    if (!workbook_)
        return QString();
    auto sheet = std::make_unique<Sheet>();
    sheet->name = validSheetName(name);
    selected_ = sheet.get();
    sheets_.push_back(std::move(sheet));
    return selected_->name;
}

bool XlsxDocument::selectSheet(const QString& name)
{
    if (selected_ && selected_->name == name)
        return true;
    Sheet* sheet = findSheet(name);
    if (!sheet)
        return false;
    selected_ = sheet;
    return true;
}

bool XlsxDocument::deleteSheet(const QString& name)
{
    for (auto it = sheets_.begin(); it != sheets_.end(); ++it) {
        if ((*it)->name != name)
            continue;
        if ((*it)->worksheet)
            return false; // rows of it are in the workbook already
        if (selected_ == it->get())
            selected_ = nullptr;
        sheets_.erase(it);
        return true;
    }
    return false;
}

QStringList XlsxDocument::sheetNames() const
{
    QStringList names;
    for (const auto& sheet : sheets_)
        names << sheet->name;
    return names;
}

bool XlsxDocument::materialize(Sheet& sheet)
{
    if (sheet.worksheet)
        return true;
    const QByteArray name = sheet.name.toUtf8();
    sheet.worksheet = workbook_add_worksheet(workbook_, name.constData());
    if (!sheet.worksheet) {
        errorString_ = QStringLiteral("the sheet %1 could not be added").arg(sheet.name);
        return false;
    }
    bool ok = true;
    for (const Cell& cell : qAsConst(sheet.pending))
        ok = writeCell(sheet.worksheet, cell.row, cell.column, cell.value) && ok;
    sheet.pending.clear();
    sheet.pending.squeeze();
    return ok;
}

bool XlsxDocument::write(int row, int column, const QVariant& value)
{
    if (!workbook_ || !selected_ || row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        return false;
    Sheet& sheet = *selected_;
    if (!sheet.worksheet) {
        if (sheet.pending.isEmpty() || row == sheet.pendingRow) {
            sheet.pendingRow = row;
            sheet.pending.append(Cell{row, column, value});
            return true;
        }
        if (!materialize(sheet))
            return false;
    }
    return writeCell(sheet.worksheet, row, column, value);
}

bool XlsxDocument::writeCell(lxw_worksheet* worksheet, int row, int column, const QVariant& value)
{
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    if (!value.isValid())
        return true;
    const int type = value.userType();
    QString text;
    if (type == QMetaType::Bool)
        return worksheet_write_boolean(worksheet, r, c, value.toBool() ? 1 : 0, nullptr) == LXW_NO_ERROR;
    if (isNumber(type)) {
        const double number = value.toDouble();
        if (std::isfinite(number))
            return worksheet_write_number(worksheet, r, c, number, nullptr) == LXW_NO_ERROR;
        text = value.toString(); // Excel has no infinities or NaN
    } else if (type == QMetaType::QDateTime) {
        text = value.toDateTime().toString(Qt::ISODateWithMs);
    } else if (type == QMetaType::QDate) {
        text = value.toDate().toString(Qt::ISODate);
    } else if (type == QMetaType::QTime) {
        text = value.toTime().toString(Qt::ISODateWithMs);
    } else {
        text = value.toString();
    }
    text.truncate(kMaxStringLength);
    const QByteArray utf8 = text.toUtf8();
    return worksheet_write_string(worksheet, r, c, utf8.constData(), nullptr) == LXW_NO_ERROR;
}

bool XlsxDocument::saveAs(const QString& fileName)
{
    if (!workbook_) {
        errorString_ = QStringLiteral("the workbook is closed");
        return false;
    }
    for (const auto& sheet : sheets_)
        materialize(*sheet);
    const lxw_error error = workbook_close(workbook_);
    workbook_ = nullptr;
    sheets_.clear();
    selected_ = nullptr;
    if (error != LXW_NO_ERROR) {
        errorString_ = QString::fromUtf8(lxw_strerror(error));
        QFile::remove(stagingFileName_);
        return false;
    }
    // A rename puts the whole workbook under its name at once, replacing a
    // file of that name; across file systems it is copied through a save
    // file instead. Either way an interrupted save leaves any earlier file
    // whole and never a part of the workbook under its name.
    if (std::rename(QFile::encodeName(stagingFileName_).constData(), QFile::encodeName(fileName).constData()) == 0)
        return true;
    if (!copyStagingTo(fileName))
        return false;
    QFile::remove(stagingFileName_);
    return true;
}

bool XlsxDocument::copyStagingTo(const QString& fileName)
{
    QFile staging(stagingFileName_);
    QSaveFile target(fileName);
    if (!staging.open(QIODevice::ReadOnly)) {
        errorString_ = staging.errorString();
        return false;
    }
    if (!target.open(QIODevice::WriteOnly)) {
        errorString_ = target.errorString();
        return false;
    }
    while (!staging.atEnd()) {
        const QByteArray block = staging.read(kCopyBlockSize);
        if (block.isEmpty() || target.write(block) != block.size()) {
            errorString_ = block.isEmpty() ? staging.errorString() : target.errorString();
            target.cancelWriting();
            return false;
        }
    }
    if (!target.commit()) {
        errorString_ = target.errorString();
        return false;
    }
    return true;
}
