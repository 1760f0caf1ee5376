#ifndef TV_BENCH_PAGES_CLIENTPAGE_H
#define TV_BENCH_PAGES_CLIENTPAGE_H

// A page of a generated project opened as the client opens it: the page
// store's records, its preparation and first set-up of the page (view, scene,
// engine, scrolling strip, scale, background), the engine's build, with the
// tag values the simulated server would answer at each poll. And the floor
// beside it: plain Qt classes showing the same texts.

#include "core/comm.h"
#include "core/coreapp.h"
#include "pages/pagestore.h"
#include "pages/scadaengine.h"
#include "pages/scadascene.h"
#include "pages/scadaview.h"
#include "pages/settingsfile/projectsettingsfile.h"
#include "pages/texts/scrolltext.h"
#include "pages/texts/webframeitem.h"
#include "projectfiles/components/componentloader.h"
#include "projectfiles/tagdatabase/filedatatree.h"

#include "demodefinitions.h"
#include "demoprojectbuilder.h"
#include "largeplant.h"
#include "tools/simserver/tagsimulator.h"

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QJsonObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace tvbench {

// Counts the paints of a widget and the pixels they cover.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// The generated project written into the client's project folder, and what
// the simulated server answers for its tags.
class ClientProject
{
public:
    // Writes the demo plant or, with large, the plant-size one.
    bool write(const QString &user, bool large, QString *error)
    {
        const QString name = large ? QString::fromLatin1(LargePlant::ProjectName)
                                   : QString::fromLatin1(DemoProjectBuilder::ProjectName);
        CoreApp *core = CoreApp::instance();
        core->initPaths(name);
        m_folder = core->projectFolder();
        const QString out = QDir(m_folder).absoluteFilePath(QStringLiteral(".."));
        DemoProjectBuilder builder(out);
        builder.setPasswordIterations(1);
        const LargePlant::Size size;
        if (large)
            builder.setLargePlant(size);
        if (!builder.build(error) || !core->readIniFile())
            return false;
        ComponentLoader::instance()->setLoadPath(builder.libraryDir());
        std::unique_ptr<FileDataTree> tree(large ? LargePlant::definitions(size)
                                                 : DemoDefinitions::definitions());
        QList<simserver::SimTag> tags;
        for (const pEtiketDef_t *t : tree->tags) {
            if (t)
                tags.append(simserver::SimTag::fromDefinition(*t));
        }
        m_tags.setTags(tags);
        const QJsonObject simulation = large ? LargePlant::simulation(size) : DemoDefinitions::simulation();
        m_user.name = user;
        m_user.roles = simserver::UserGrant::RoleAllPages;
        m_user.rights = m_user.rights2 = -1;
        return m_tags.applySimulation(simulation, error);
    }

    QString folder() const { return m_folder; }
    const simserver::TagSimulator &tags() const { return m_tags; }

    // The answers to one poll of the ids at nowMs, as the server sends them.
    QList<QByteArray> answers(const QList<int> &ids, qint64 nowMs) const
    {
        QList<QByteArray> frames;
        QList<pEtiketItem_t> items;
        const auto flush = [&frames, &items] {
            vorn::ruvo::user::TagStateMessage m;
            m.setTagData(items);
            frames.append(QByteArray(m.getBuffer(), m.getBufferSize()));
            items.clear();
        };
        for (int id : ids) {
            pEtiketItem_t item;
            if (m_tags.stateFor(id, m_user, nowMs, &item))
                items.append(item);
            if (items.size() == 256)
                flush();
        }
        if (!items.isEmpty())
            flush();
        return frames;
    }

private:
    QString m_folder;
    simserver::TagSimulator m_tags;
    simserver::UserGrant m_user;
};

// Hands answer frames to the protocol client as if they had arrived.
inline void deliver(const QList<QByteArray> &frames)
{
    for (const QByteArray &frame : frames) {
        vorn::ruvo::msg::Message m;
        m.setBuffer(frame.constData(), frame.size());
        Comm::instance()->onMessageReceived(m);
    }
}

// One page of the project opened through the page store, shown in a page view
// of the given size.
class ClientPage
{
public:
    ClientPage(const ClientProject &project, int pageId, const QSize &viewSize)
    {
        for (const PageRecord &record : ProjectSettingsFile::readPageRecords(project.folder())) {
            if (record.header.pageID != pageId)
                continue;
            m_page = new ScadaPageData(record.header);
            m_page->pageData->tagIdsInUse = record.tagIdsInUse;
            m_tagIds = record.tagIdsInUse;
        }
        if (!m_page)
            return;
        PageStore *store = PageStore::instance(nullptr, CoreApp::instance());
        store->append(m_page);
        store->preloadPage(m_page, nullptr);
        pWindowListItem_t &w = m_page->window;
        w.view->resize(viewSize);
        m_page->fileBytes = PageStore::readFile(project.folder() + w.relativePath);
        store->initPage(m_page);
        deliver(project.answers(m_tagIds, QDateTime::currentMSecsSinceEpoch()));
        if (!w.engine->scadaengine_createObjects())
            return;
        if (w.scrollTextWidget)
            w.scrollTextWidget->updateWidgetGeometry();
        w.objectsCreated = true;
        store->scaleView(&w, ScaleOwn);
        w.view->show();
        w.view->stopAndHideAnimation();
        w.engine->resume();
    }

    bool isOpen() const { return m_page && m_page->window.objectsCreated; }
    ScadaView *view() const { return m_page->window.view; }
    ScadaScene *scene() const { return m_page->window.scene; }
    ScadaEngine *engine() const { return m_page->window.engine; }
    ScrollText *strip() const { return m_page->window.scrollTextWidget; }
    ScaFileData *data() const { return m_page->pageData; }
    const QList<int> &tagIds() const { return m_tagIds; }

private:
    ScadaPageData *m_page = nullptr; // the page store's
    QList<int> m_tagIds;
};

// A plain strip along the bottom of a view: a translucent band with a text,
// moved by two pixels at each step.
class PlainStrip : public QWidget
{
public:
    explicit PlainStrip(QWidget *parent, int height)
        : QWidget(parent)
    {
        setGeometry(0, parent->height() - height, parent->width(), height);
    }
    void step()
    {
        m_offset = (m_offset + 2) % 600;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(10, 10, 255, 200));
        p.setPen(Qt::white);
        for (int x = -m_offset; x < width(); x += 600)
            p.drawText(x, height() * 2 / 3, QStringLiteral("Welcome    Level 89.9    ---    "));
    }

private:
    int m_offset = 0;
};

// The floor of a page: one plain simple text per text item, table cell and
// gauge value of the page, where the page shows it, with the same text once
// the tag's value is put in; in a plain view of the page view's size, scene
// rectangle and transform. Nothing more: no item or background caches, no
// render hints beyond the view's own, Qt's default update mode.
class PlainPage
{
public:
    PlainPage(const ScaFileData &page, const QGraphicsView &like)
    {
        m_scene.setSceneRect(like.sceneRect());
        m_scene.setBackgroundBrush(QColor(0x1e, 0x2a, 0x36));
        m_view.setScene(&m_scene);
        m_view.setTransform(like.transform());
        m_view.resize(like.size());
        QFont font = QApplication::font();
        for (const TextItemLoadData_t *t : page.textItems) {
            font.setPixelSize(t->TextPixelSize > 0 ? t->TextPixelSize : 12);
            add(t->ItemText, QPointF(t->rootData->X, t->rootData->Y), font);
        }
        font.setPixelSize(11);
        for (const GaugeItemLoadData_t *g : page.gaugeItems)
            add(QStringLiteral("${%1,%.1f}").arg(g->TagId), QPointF(g->rootData->X, g->rootData->Y), font);
        for (const TableItemLoadData_t *t : page.tableItems) {
            int row = 0;
            for (const auto &cells : t->rows) {
                int column = 0;
                for (const TableCellData &cell : cells) {
                    add(cell.text, QPointF(t->rootData->X + column * 160, t->rootData->Y + row * 18), font);
                    ++column;
                }
                ++row;
            }
        }
        m_view.show();
    }

    int textCount() const { return int(m_texts.size()); }
    QGraphicsView *view() { return &m_view; }

    // Puts the tags' values into the texts; only changed texts are set.
    void apply(const std::function<double(int)> &valueOf)
    {
        for (Text &t : m_texts) {
            QString shown = t.templ;
            for (const Value &v : t.values) {
                const double value = valueOf(v.tagId);
                shown.replace(v.placeholder, v.format.isEmpty()
                                                 ? QString::number(value)
                                                 : QString::asprintf(qPrintable(v.format), value));
            }
            if (shown != t.item->text())
                t.item->setText(shown);
        }
    }

private:
    struct Value
    {
        QString placeholder;
        int tagId;
        QString format;
    };
    struct Text
    {
        QGraphicsSimpleTextItem *item;
        QString templ;
        QList<Value> values;
    };

    void add(const QString &templ, const QPointF &at, const QFont &font)
    {
        static const QRegularExpression placeholder(QStringLiteral("\\$\\{(\\d+)(?:,([^}]*))?\\}"));
        Text t;
        t.templ = templ;
        auto matches = placeholder.globalMatch(templ);
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            t.values.append(Value{m.captured(0), m.captured(1).toInt(), m.captured(2)});
        }
        t.item = m_scene.addSimpleText(templ, font);
        t.item->setBrush(QColor(0xe0, 0xe0, 0xe0));
        t.item->setPos(at);
        m_texts.push_back(t);
    }

    QGraphicsScene m_scene;
    QGraphicsView m_view;
    std::vector<Text> m_texts;
};

} // namespace tvbench

#endif
