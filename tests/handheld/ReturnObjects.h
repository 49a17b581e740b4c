/*
 * Fills the global access and business pointers when constructed and empties them when destroyed,
 * so a test has them for as long as it owns one of these. Earlier values are overwritten, not
 * saved, so two objects must not overlap: the first one destroyed would empty the globals under
 * the other.
 */
#pragma once

#include "BaseInfo.h"
#include "BookBussiness.h"
#include "ClientBussiness.h"
#include "PXBusiness.h"
#include "THBusiness.h"
#include "base/AccessManagerGlobals.h"
#include "handheld/PDAReturnAccessUtils.h"
#include "received/THAccessUtils.h"
#include "threads/QtWindowMessageDispatcher.h"

#include <memory>

namespace tessaro::test {

/// The access and business objects the handheld-return forms reach through their globals, and a
/// window-message dispatcher, for the object's lifetime.
struct TReturnObjects {
    TReturnObjects() {
        THAccess = std::make_unique<TTHAccess>();
        PDAReturnAccess = std::make_unique<TPDAReturnAccess>();
        THBusiness = std::make_unique<erp::TTHBusiness>();
        PXBusiness = std::make_unique<erp::TPXBusiness>();
        BookBussiness = std::make_unique<erp::TBookBussiness>();
        ClientBussiness = std::make_unique<erp::TClientBussiness>();
        CompanyInfo = std::make_unique<erp::TCompanyInfo>();
        SetWindowMessageDispatcher(std::make_shared<TQtWindowMessageDispatcher>());
    }
    ~TReturnObjects() {
        // Dispatching ends first, so no window message goes out through it while the objects below
        // disappear.
        SetWindowMessageDispatcher(nullptr);
        THAccess.reset();
        PDAReturnAccess.reset();
        THBusiness.reset();
        PXBusiness.reset();
        BookBussiness.reset();
        ClientBussiness.reset();
        CompanyInfo.reset();
    }
    // A copy would reset the same globals a second time when destroyed.
    TReturnObjects(const TReturnObjects&) = delete;
    TReturnObjects& operator=(const TReturnObjects&) = delete;
};

} // namespace tessaro::test
