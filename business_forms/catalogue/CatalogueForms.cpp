/*
 * Fills the registry with one factory per page name, so that a catalogue page can be created from
 * its name, an owner and a parameter.
 */
#include "catalogue/CatalogueForms.h"

#include "catalogue/fmBookEdit.h"
#include "catalogue/fmBookOfPublished.h"
#include "catalogue/fmBookOfRecommend.h"
#include "catalogue/fmBookUnderShelf.h"

namespace tessaro {

namespace {

template <class T> TFormFactory PageFactory(QPointer<T>& AInstance) {
    // The pointer is captured by reference, so it must outlive the registry entry. Each call
    // overwrites it, and the two edit names share one pointer.
    return [&AInstance](QWidget* AOwner, const QVariant& AParam) {
        AInstance = RunFormCreate(new T(AOwner, AParam));
        return static_cast<TfrmTableForm*>(AInstance.data());
    };
}

} // namespace

void RegisterCatalogueForms(std::map<QString, TFormFactory>& ARegistry) {
    ARegistry[QStringLiteral("TfrmBookOfPublished")] = PageFactory(frmBookOfPublished);
    ARegistry[QStringLiteral("TfrmBookOfRecommend")] = PageFactory(frmBookOfRecommend);
    ARegistry[QStringLiteral("TfrmBookUnderShelf")] = PageFactory(frmBookUnderShelf);
    ARegistry[QStringLiteral("TfrmBookEdit")] = PageFactory(frmBookEdit);
    ARegistry[QStringLiteral("frmBookEdit")] = PageFactory(frmBookEdit);
}

} // namespace tessaro
