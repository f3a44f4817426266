// Values a producer writes in its own thread reach the item's listeners in
// the item's thread, each changed column told once however many values came
// in between, so the GUI thread is not flooded; writes in the item's own
// thread are told at once.
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "testenvironment.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

class TestProducerWrites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }

    void changesAreToldOncePerColumnInTheItemsThread()
    {
        // Outlive the model: its rows announce their removal when it goes.
        QList<int> told;
        QList<QThread*> threads;
        double valueSeen = 0;
        QTemporaryDir dir;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("model version is different"));
        ModelManager manager(dir.filePath("Writes.ini"), {ResourceType::Line});
        manager.load();
        BaseResourceModel* table = manager.resourceModels().value(ResourceType::Line);
        auto* item = qobject_cast<LineResourceItem*>(manager.getResourceItem(ResourceType::Line, "P", "v"));
        QVERIFY(item);
        QCoreApplication::processEvents();

        connect(item, &BaseItem::dataChanged, this, [&](int column) {
            told << column;
            threads << QThread::currentThread();
            if (column == LineResourceItem::ValueColumn)
                valueSeen = item->value();
        });
        QSignalSpy cells(table, &QAbstractItemModel::dataChanged);

        // in the item's thread: at once
        item->setData(LineResourceItem::ValueColumn, 0.5);
        QCOMPARE(told, QList<int>({LineResourceItem::ValueColumn}));
        QCOMPARE(cells.count(), 1);
        told.clear();
        threads.clear();
        cells.clear();

        std::unique_ptr<QThread> producer(QThread::create([item] {
            for (int i = 1; i <= 10000; ++i)
                item->setData(LineResourceItem::ValueColumn, double(i));
            item->setData(BaseResourceItem::VisibleColumn, false);
        }));
        producer->start();
        producer->wait();
        QVERIFY(told.isEmpty()); // nothing runs in the producer's thread
        QTRY_COMPARE(told, QList<int>({BaseResourceItem::VisibleColumn, LineResourceItem::ValueColumn}));
        QCOMPARE(threads, QList<QThread*>({QThread::currentThread(), QThread::currentThread()}));
        QCOMPARE(valueSeen, 10000.0);
        QCOMPARE(item->values().size(), item->length());
        QCOMPARE(item->values().last(), 10000.0);
        QCOMPARE(cells.count(), 2);
        QCOMPARE(cells.at(1).at(0).toModelIndex().column(), int(LineResourceItem::ValueColumn));

        // the next batch is told again
        producer.reset(QThread::create([item] { item->setData(LineResourceItem::ValueColumn, -1.0); }));
        producer->start();
        producer->wait();
        QTRY_COMPARE(told.size(), 3);
        QCOMPARE(told.last(), int(LineResourceItem::ValueColumn));
        QCOMPARE(valueSeen, -1.0);
    }
};

ZTEST_MAIN(TestProducerWrites)
#include "tst_producerwrites.moc"
