// Named HTML texts: item names, look-up, and change notification of registered links.
#include "common/taskdialog/KW.HTML.Storage.h"

#include <QtTest>

// Each slot builds its own storage on the stack, so names, registrations and counters do not carry
// over between tests.
class TestHtmlStorage : public QObject
{
    Q_OBJECT

private slots:
    void namesAndLookup()
    {
        TKWHTMLStorage storage;
        QCOMPARE(storage.Count(), 0);
        QCOMPARE(storage.GetNamedIndex("StorageItem0"), -1);
        storage.Items()->Add();
        storage.Items()->Add();
        TKWHTMLStorageItem *third = storage.Items()->Add();
        QCOMPARE(third->Name(), QString("StorageItem2"));
        QCOMPARE(third->Index(), 2);
        // Deleting index 0 moves third from index 2 to 1 and frees the name StorageItem0. The next
        // Add takes that free name; a name made from the count of 2 would be StorageItem2 and
        // clash with third.
        storage.Items()->Delete(0);
        QCOMPARE(storage.Items()->Add()->Name(), QString("StorageItem0"));
        third->SetName("Help");
        QCOMPARE(storage.GetNamedIndex("Help"), 1);
        QCOMPARE(storage.ItemByName("help"), -1);
        QCOMPARE(storage.Items()->GetItemByName("Help"), 1);
    }

    void linksAreNotified()
    {
        TKWHTMLStorage storage;
        TKWHTMLStorageItem *item = storage.Items()->Add();
        TKWHTMLStorageChangeLink a, b;
        int ca = 0, cb = 0;
        a.OnChange = [&](TKWHTMLStorage *s) {
            QCOMPARE(s, &storage);
            ++ca;
        };
        b.OnChange = [&](TKWHTMLStorage *) { ++cb; };
        storage.RegisterChanges(&a);
        storage.RegisterChanges(&b);
        // A second registration of the same link is kept as its own entry, so one change calls b
        // twice: cb reaches 2 while ca reaches 1.
        storage.RegisterChanges(&b);
        QCOMPARE(a.Sender(), &storage);
        item->SetLines({"<b>x</b>"});
        QCOMPARE(ca, 1);
        QCOMPARE(cb, 2);
        // Setting the name the item already has is no change and notifies nobody.
        item->SetName(item->Name());
        QCOMPARE(ca, 1);
        item->SetName("Other");
        QCOMPARE(ca, 2);
        // Removes one of b's two entries; Sender stays set until the last one is gone.
        storage.UnRegisterChanges(&b);
        QCOMPARE(b.Sender(), &storage);
        item->SetText("a\r\nb");
        QCOMPARE(item->Lines(), QStringList({"a", "b"}));
        QCOMPARE(cb, 5); // two for the lines, two for the name, one after leaving once
        storage.UnRegisterChanges(&b);
        QVERIFY(!b.Sender());
    }

    void freeingTheStorageUnregistersEveryone()
    {
        TKWHTMLStorageChangeLink a;
        int calls = 0;
        a.OnChange = [&](TKWHTMLStorage *) { ++calls; };
        {
            TKWHTMLStorage storage;
            storage.Items()->Add();
            storage.RegisterChanges(&a);
        }
        QVERIFY(!a.Sender());
        QCOMPARE(calls, 0);
    }

    void freeingALinkUnregistersIt()
    {
        TKWHTMLStorage storage;
        int calls = 0;
        {
            // Both entries must go when the link dies, or the storage would keep pointers to a
            // destroyed object.
            TKWHTMLStorageChangeLink a;
            a.OnChange = [&](TKWHTMLStorage *) { ++calls; };
            storage.RegisterChanges(&a);
            storage.RegisterChanges(&a);
        }
        storage.Items()->Add();
        QCOMPARE(calls, 0);
    }
};

QTEST_MAIN(TestHtmlStorage)
#include "tst_html_storage.moc"
