/*
 * Keeps named lists of text lines and tells registered links when they change. Edits to an item or
 * to the collection end in TKWHTMLStorage::Change, which calls the handler of each link that is
 * still registered. Links and storage point at each other, so whichever dies first unties the
 * other: a dying link unregisters itself, and a dying storage clears the sender of its links.
 */
#include "common/taskdialog/KW.HTML.Storage.h"

#include <algorithm>

TKWHTMLStorageChangeLink::~TKWHTMLStorageChangeLink()
{
    // One call removes one registration, and the sender is cleared when the last one goes, so a
    // link registered twice needs two passes.
    while (FSender)
        FSender->UnRegisterChanges(this);
}

TKWHTMLStorageItem::TKWHTMLStorageItem(TKWHTMLStorageItems *Collection) : FCollection(Collection) {}

int TKWHTMLStorageItem::Index() const { return FCollection->IndexOf(this); }

void TKWHTMLStorageItem::SetName(const QString &Value)
{
    if (Value == FName)
        return;
    FName = Value;
    FCollection->Update();
}

void TKWHTMLStorageItem::SetLines(const QStringList &Value)
{
    // Unlike SetName, this notifies even when the new lines equal the old ones.
    FLines = Value;
    if (TKWHTMLStorage *s = FCollection->StringContainer())
        s->Change();
}

void TKWHTMLStorageItem::SetText(const QString &Value)
{
    QString t = Value;
    // "a\r\nb" becomes the two lines a and b; an empty text becomes one empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    SetLines(t.split(QLatin1Char('\n')));
}

TKWHTMLStorageItems::TKWHTMLStorageItems(TKWHTMLStorage *aOwner) : FOwner(aOwner) {}

TKWHTMLStorageItem *TKWHTMLStorageItems::Add()
{
    // Takes the lowest free number: with StorageItem0 and StorageItem2 present, the new item
    // becomes StorageItem1.
    int number = 0;
    for (;; ++number) {
        const QString candidate = QStringLiteral("StorageItem%1").arg(number);
        if (GetItemByName(candidate) < 0)
            break;
    }
    FItems.push_back(std::make_unique<TKWHTMLStorageItem>(this));
    FItems.back()->FName = QStringLiteral("StorageItem%1").arg(number);
    Update();
    return FItems.back().get();
}

void TKWHTMLStorageItems::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FItems.erase(FItems.begin() + Index);
    Update();
}

int TKWHTMLStorageItems::IndexOf(const TKWHTMLStorageItem *item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return int(i);
    return -1;
}

int TKWHTMLStorageItems::GetItemByName(const QString &Index) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FName == Index)
            return int(i);
    return -1;
}

void TKWHTMLStorageItems::Assign(const TKWHTMLStorageItems &Source)
{
    // Assigning to itself would clear the source before it is copied.
    if (&Source == this)
        return;
    FItems.clear();
    for (const auto &src : Source.FItems) {
        FItems.push_back(std::make_unique<TKWHTMLStorageItem>(this));
        FItems.back()->FName = src->FName;
        FItems.back()->FLines = src->FLines;
    }
    Update();
}

void TKWHTMLStorageItems::Update()
{
    if (FOwner)
        FOwner->Change();
}

TKWHTMLStorage::TKWHTMLStorage(QObject *aOwner) : QObject(aOwner) {}

TKWHTMLStorage::~TKWHTMLStorage()
{
    // Set first, so that Change drops any notification raised during teardown.
    FDestroying = true;
    while (!FClients.empty()) {
        FClients.back()->FSender = nullptr;
        FClients.pop_back();
    }
    FItems.reset();
}

TKWHTMLStorageItems *TKWHTMLStorage::Items()
{
    if (!FItems)
        FItems = std::make_unique<TKWHTMLStorageItems>(this);
    return FItems.get();
}

void TKWHTMLStorage::SetItems(const TKWHTMLStorageItems &Value) { Items()->Assign(Value); }

void TKWHTMLStorage::RegisterChanges(TKWHTMLStorageChangeLink *aValue)
{
    aValue->FSender = this;
    FClients.push_back(aValue);
}

void TKWHTMLStorage::UnRegisterChanges(TKWHTMLStorageChangeLink *aValue)
{
    const auto it = std::find(FClients.begin(), FClients.end(), aValue);
    if (it == FClients.end())
        return;
    FClients.erase(it);
    // A link registered more than once stays bound to this storage until its last entry leaves.
    if (std::find(FClients.begin(), FClients.end(), aValue) == FClients.end())
        aValue->FSender = nullptr;
}

int TKWHTMLStorage::GetNamedIndex(const QString &index) const { return FItems ? FItems->GetItemByName(index) : -1; }

void TKWHTMLStorage::Change()
{
    if (FDestroying)
        return;
    // Copy: a handler may unregister links while the change goes round.
    const std::vector<TKWHTMLStorageChangeLink *> clients = FClients;
    // The list is searched before the link is touched, because an earlier handler may have
    // destroyed it; its destructor then took it out of FClients.
    for (TKWHTMLStorageChangeLink *link : clients)
        if (std::find(FClients.begin(), FClients.end(), link) != FClients.end() && link->OnChange)
            link->OnChange(this);
}
