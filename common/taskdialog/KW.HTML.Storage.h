/*
 * Declares a three-level store: a storage owns one collection, the collection owns its items, and
 * an item holds a name with its lines. Setters climb the back pointers up to the storage's Change,
 * which reaches the links clients have registered. The links belong to their clients, not to the
 * storage.
 */
#pragma once
// Named HTML texts shared by several labels; every change reaches all registered change links.
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TKWHTMLStorage;
class TKWHTMLStorageItems;

class TKWHTMLStorageChangeLink
{
public:
    TKWHTMLStorageChangeLink() = default;
    ~TKWHTMLStorageChangeLink();
    // The storage keeps the address of a link, so a copy would name a sender that does not know
    // it.
    TKWHTMLStorageChangeLink(const TKWHTMLStorageChangeLink &) = delete;
    TKWHTMLStorageChangeLink &operator=(const TKWHTMLStorageChangeLink &) = delete;

    TKWHTMLStorage *Sender() const { return FSender; }
    std::function<void(TKWHTMLStorage *Sender)> OnChange;

private:
    friend class TKWHTMLStorage;
    TKWHTMLStorage *FSender = nullptr;
};

class TKWHTMLStorageItem
{
public:
    explicit TKWHTMLStorageItem(TKWHTMLStorageItems *Collection);
    int Index() const;
    QString Name() const { return FName; }
    void SetName(const QString &Value);
    const QStringList &Lines() const { return FLines; }
    void SetLines(const QStringList &Value);
    // Joins with CR LF, so a text set with bare LF endings comes back with CR LF.
    QString Text() const { return FLines.join(QStringLiteral("\r\n")); }
    void SetText(const QString &Value);

private:
    friend class TKWHTMLStorageItems;
    // Not owned and used without a null check; an item needs a living collection.
    TKWHTMLStorageItems *FCollection;
    QStringList FLines;
    QString FName;
};

class TKWHTMLStorageItems
{
public:
    explicit TKWHTMLStorageItems(TKWHTMLStorage *aOwner);
    TKWHTMLStorage *StringContainer() const { return FOwner; }
    TKWHTMLStorageItem *Add();
    void Delete(int Index);
    int Count() const { return int(FItems.size()); }
    // A bad index throws std::out_of_range; a negative one turns into a huge size_t and throws
    // too.
    TKWHTMLStorageItem *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    int IndexOf(const TKWHTMLStorageItem *item) const;
    int GetItemByName(const QString &Index) const;
    int ItemByName(const QString &name) const { return GetItemByName(name); }
    // Copies names and lines of another collection.
    void Assign(const TKWHTMLStorageItems &Source);
    // Called whenever an item is added, removed or renamed.
    void Update();

private:
    // May be null; changes then notify nobody.
    TKWHTMLStorage *FOwner;
    std::vector<std::unique_ptr<TKWHTMLStorageItem>> FItems;
};

class TKWHTMLStorage : public QObject
{
    Q_OBJECT
public:
    explicit TKWHTMLStorage(QObject *aOwner = nullptr);
    ~TKWHTMLStorage() override;

    TKWHTMLStorageItems *Items();
    void SetItems(const TKWHTMLStorageItems &Value);
    int Count() const { return FItems ? FItems->Count() : 0; }
    void RegisterChanges(TKWHTMLStorageChangeLink *aValue);
    void UnRegisterChanges(TKWHTMLStorageChangeLink *aValue);
    int GetNamedIndex(const QString &index) const;
    int ItemByName(const QString &name) const { return GetNamedIndex(name); }
    void Change();

    std::function<void(TKWHTMLStorage *Sender)> OnChange; // kept for its users; never raised here

private:
    // Not owned; a link standing here twice is called twice per change.
    std::vector<TKWHTMLStorageChangeLink *> FClients;
    // Created by the first call of Items(); until then Count() is 0 and name lookups give -1.
    std::unique_ptr<TKWHTMLStorageItems> FItems;
    bool FDestroying = false;
};
