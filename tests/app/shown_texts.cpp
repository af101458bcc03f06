/*
 * Collects the texts a window shows, and picks the French words out of a text. The window is first
 * rendered onto a device whose engine keeps text items instead of drawing them; then the window
 * and its descendants that are not hidden in it are asked for tooltips, menus, list rows and the
 * like. Both steps append to one list, from which blank entries are removed at the end, so the
 * helpers need not check for them; a text found by both steps appears twice. The French side works
 * on its own, with a vocabulary built from the dictionary at first use.
 */
#include "shown_texts.h"

#include "core/i18n/dictionary.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextItem>
#include <QToolButton>

namespace {

// A paint engine that draws nothing and keeps the text of every text item it is asked to draw.
class TextRecordingEngine final : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating some of them itself, which could turn a
    // text into shapes that no longer carry its characters.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Returning true lets the painter become active; on false it would refuse to draw and no text
    // would arrive.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    // Text laid out on several lines arrives as several items, so it gives several entries.
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
};

class TextRecordingDevice final : public QPaintDevice
{
public:
    explicit TextRecordingDevice(QSize size) : m_size(size) {}

    QPaintEngine* paintEngine() const override { return &m_engine; }
    QStringList texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Pixels to millimetres at 96 dots per inch, in whole numbers: 25.4 / 96 is 254 / 960.
            // A width of 1366 pixels gives 361 mm. It has to agree with the 96 returned for the
            // resolution below.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt reads this metric as the pixel ratio times a fixed scale, so a ratio of 1 is the
            // scale itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const but has to hand out an engine that records.
    mutable TextRecordingEngine m_engine;
};

QString describe(const QObject* object)
{
    const QString name = object->objectName();
    return QString::fromLatin1(object->metaObject()->className()) + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

QString plain(const QString& text)
{
    // Rich text loses its markup first, so that tag names are not taken for words: <b>Total</b>
    // becomes Total.
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

void addMenu(QList<ShownText>& out, const QMenu* menu, int depth = 0)
{
    // Reads a menu and up to three levels of submenus; the limit also ends the walk if menus
    // contain one another. An action without a submenu passes null here, which ends that branch.
    if (!menu || depth > 3)
        return;
    for (const QAction* action : menu->actions()) {
        out.append({ describe(menu), action->text() });
        out.append({ describe(menu), action->toolTip() });
        addMenu(out, action->menu(), depth + 1);
    }
}

void addModel(QList<ShownText>& out, const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const QString where = describe(view);
    for (int column = 0; column < model->columnCount(); ++column)
        out.append({ where, model->headerData(column, Qt::Horizontal).toString() });
    // The first 40 rows stand for the rest, which keeps long lists quick to read. Just the
    // top-level rows are counted, so the children of a tree are not visited.
    const int rows = std::min(model->rowCount(), 40);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // A cell without a tooltip gives an empty text, which shownTexts drops.
            for (const int role : { int(Qt::DisplayRole), int(Qt::ToolTipRole) })
                out.append({ where, model->data(index, role).toString() });
        }
    }
}

void addWidget(QList<ShownText>& out, QWidget* widget)
{
    const QString where = describe(widget);
    out.append({ where, widget->toolTip() });
    if (widget->isWindow())
        out.append({ where, widget->windowTitle() });
    if (auto* label = qobject_cast<QLabel*>(widget))
        out.append({ where, plain(label->text()) });
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        out.append({ where, button->text() });
        if (auto* tool = qobject_cast<QToolButton*>(button))
            addMenu(out, tool->menu());
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        out.append({ where, line->placeholderText() });
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
        out.append({ where, text->placeholderText() });
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        out.append({ where, text->placeholderText() });
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        out.append({ where, box->title() });
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        for (int i = 0; i < combo->count(); ++i)
            out.append({ where, combo->itemText(i) });
    if (auto* tabs = qobject_cast<QTabBar*>(widget))
        for (int i = 0; i < tabs->count(); ++i)
            out.append({ where, tabs->tabText(i) });
    // A header is an item view too and shares the model of its table, so reading it would add the
    // same cells again.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && !qobject_cast<QHeaderView*>(widget))
        addModel(out, view);
    for (const QAction* action : widget->actions()) {
        out.append({ where, action->text() });
        addMenu(out, action->menu());
    }
}

// The French and the English words of the dictionary, in lower case.
struct Vocabulary {
    QSet<QString> french;
    QSet<QString> english;
};

const QRegularExpression& wordPattern()
{
    // Whole words only: letters not glued to digits, so that codes ("F2DE", "EST01") are no words.
    static const QRegularExpression pattern(QStringLiteral(R"((?<![\p{L}\p{N}])\p{L}[\p{L}\p{M}]*(?![\p{L}\p{N}]))"));
    return pattern;
}

QStringList wordsOf(const QString& text)
{
    QStringList words;
    // An apostrophe splits words, so "Prix d'achat" gives prix, d and achat, while "F2DE" gives
    // nothing.
    for (auto found = wordPattern().globalMatch(text); found.hasNext();)
        words << found.next().captured(0).toLower();
    return words;
}

QString withoutPlaceholders(QString text)
{
    // Names in braces are filled in at run time and are no language: "{count} articles" leaves
    // just "articles" to learn.
    static const QRegularExpression placeholder(QStringLiteral(R"(\{[A-Za-z_]\w*\})"));
    return text.remove(placeholder);
}

const Vocabulary& vocabulary()
{
    static const Vocabulary words = [] {
        Vocabulary built;
        for (const DictionaryEntry& entry : dictionaryEntries()) {
            for (const QString& word : wordsOf(withoutPlaceholders(entry.french.toString())))
                built.french.insert(word);
            for (const QString& word : wordsOf(withoutPlaceholders(entry.english.toString())))
                built.english.insert(word);
        }
        // Words that both languages use prove nothing, so they leave the French set. This has to
        // wait until the whole dictionary is read, as the English use may come in a later entry.
        built.french.subtract(built.english);
        return built;
    }();
    return words;
}

// Expects a word in lower case, as wordsOf returns it: the marks listed have no capitals.
bool accented(const QString& word)
{
    static const QString marks = QStringLiteral("éèêëàâäçîïôöùûüœ");
    for (const QChar c : word)
        if (marks.contains(c))
            return true;
    return false;
}

} // namespace

QList<ShownText> shownTexts(QWidget* window)
{
    QList<ShownText> out;
    TextRecordingDevice device(window->size());
    // DrawChildren makes the child widgets paint as well, so one call records the whole window.
    window->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const QString& text : device.texts())
        out.append({ describe(window) + QStringLiteral(" (painted)"), text });

    QList<QWidget*> widgets { window };
    widgets += window->findChildren<QWidget*>();
    // findChildren does not include the window itself, hence its place at the head of the list.
    // isVisibleTo asks whether a widget would show if the window did, so this also works on a
    // window that is not on screen.
    for (QWidget* widget : widgets)
        if (widget == window || widget->isVisibleTo(window))
            addWidget(out, widget);

    QList<ShownText> kept;
    for (const ShownText& shown : out)
        if (!shown.text.trimmed().isEmpty())
            kept.append(shown);
    return kept;
}

QStringList frenchWords(const QString& text)
{
    const Vocabulary& words = vocabulary();
    QStringList found;
    // Keeps the order of the text and repeats a word as often as it occurs.
    for (const QString& word : wordsOf(text))
        if (words.french.contains(word) || accented(word))
            found << word;
    return found;
}
