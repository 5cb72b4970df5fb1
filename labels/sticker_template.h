#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// The sticker template as the station holds it in memory: the query that
// reads the label rows, the page, the bands with their objects, and the two
// rules that change objects per row. All lengths are millimetres; font sizes
// are pixels at 96 dpi, the unit the sticker layout was drawn in.

struct StickerFont
{
    QString family = QStringLiteral("Arial");
    int pixelSize = 13;
    bool bold = false;
    QColor color = Qt::black;

    bool operator==(const StickerFont &) const = default;
};

enum class HorizontalAlignment
{
    Left,
    Center,
    Right
};
enum class VerticalAlignment
{
    Top,
    Center,
    Bottom
};

// Settings of a QR code object. The module size is in pixels at 96 dpi and
// scaled by zoom, so the printed module is moduleSizePx / 96 inch * zoom.
struct QrSettings
{
    QString errorCorrection = QStringLiteral("L");
    int quietZoneModules = 0;
    int moduleSizePx = 4;
    double zoom = 1.0;
    bool autoHeight = true;
    bool showText = true;

    bool operator==(const QrSettings &) const = default;
};

struct StickerObject
{
    enum class Kind
    {
        Text,
        QrCode
    };

    QString name;
    Kind kind = Kind::Text;
    double leftMm = 0;
    double topMm = 0;
    double widthMm = 0;
    double heightMm = 0;
    // Text with field references such as [POLE03]; for a QR code the encoded text.
    QString text;
    StickerFont font;
    HorizontalAlignment horizontal = HorizontalAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
    bool visible = true;
    QrSettings qr;

    bool operator==(const StickerObject &) const = default;
};

struct StickerBand
{
    enum class Kind
    {
        ReportTitle,
        MasterData,
        PageFooter
    };

    QString name;
    Kind kind = Kind::MasterData;
    double heightMm = 0;
    double widthMm = 0;
    QList<StickerObject> objects;

    bool operator==(const StickerBand &) const = default;
};

struct StickerPage
{
    QString name = QStringLiteral("Page1");
    double widthMm = 100;
    double heightMm = 35;
    QMarginsF marginsMm{1, 1, 1, 1};

    double printableWidthMm() const { return widthMm - marginsMm.left() - marginsMm.right(); }
    double printableHeightMm() const { return heightMm - marginsMm.top() - marginsMm.bottom(); }

    bool operator==(const StickerPage &) const = default;
};

// A query parameter takes the value of a report variable, which the station
// answers (My_Variable: the current position's COORDINATESID).
struct QueryParameter
{
    QString name;
    QString variable;

    bool operator==(const QueryParameter &) const = default;
};

struct StickerQuery
{
    QString name = QStringLiteral("Main");
    QStringList sqlLines;
    QList<QueryParameter> parameters;

    QString sql() const { return sqlLines.join(u'\n'); }

    bool operator==(const StickerQuery &) const = default;
};

// Highlights an object when a text first occurs in a field at a 1-based
// character position of fromPosition or later.
struct HighlightRule
{
    QString object;
    QString field;
    QString contains;
    int fromPosition = 2;
    StickerFont font;
    QColor fill = Qt::black;

    bool operator==(const HighlightRule &) const = default;
};

// Remnant stickers: when the field equals the marker, the objects of hide are
// hidden and those of show shown; otherwise show is hidden and hide keeps
// the visibility it was designed with.
struct RemnantRule
{
    QString field;
    QString equals;
    QStringList hide;
    QStringList show;

    bool operator==(const RemnantRule &) const = default;
};

struct StickerTemplate
{
    // Empty: the station's own database. Otherwise a database file, relative
    // paths taken from the start directory. Never a password.
    QString database;
    StickerQuery query;
    StickerPage page;
    QList<StickerBand> bands;
    QList<HighlightRule> highlights;
    std::optional<RemnantRule> remnant;

    const StickerBand *band(StickerBand::Kind kind) const;
    StickerBand &masterBand();
    const StickerBand &masterBand() const;
    StickerObject *object(const QString &name);
    const StickerObject *object(const QString &name) const;
    QStringList objectNames() const;

    bool operator==(const StickerTemplate &) const = default;
};

// The fields a template may name: the columns of STICKERS and PIECE, the
// piece code the station adds to each row (labels/sticker_piece.h).
const QStringList &stickerFieldNames();

// A field reference inside an object's text: [POLE03].
const QRegularExpression &fieldReferencePattern();

// The field names a text refers to, in order: [POLE03] names POLE03. Other
// bracketed text is kept as it stands.
QStringList referencedFields(const QString &text);

// The named parameters of a statement in the order they occur (":name"
// outside quoted text), one entry per occurrence.
QStringList queryPlaceholders(const QString &sql);

// Checks what a printable template needs; throws StationError naming the
// first problem (an object, field or size).
void validateStickerTemplate(const StickerTemplate &stickerTemplate);
