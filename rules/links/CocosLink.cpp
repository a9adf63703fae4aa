/*
 * Pairs each model object with at most one view: the delegate makes a CocosLink through the
 * virtual createLink, attaches it at a position and size, and deletes it on unlink, on a new link
 * or in its destructor. The base link only records the position and size it was attached with,
 * which the delegate's view queries report; with no link they report zeros.
 */
#include "rules/links/CocosLink.h"

#include <new>

using cocos2d::CCPoint;
using cocos2d::CCSize;

CocosLinkageDelegate::~CocosLinkageDelegate() {
    delete mLink;
}

void CocosLinkageDelegate::createLink() {
    // The nothrow form leaves mLink null when allocation fails, which link checks before
    // attaching.
    mLink = new (std::nothrow) CocosLink(this);
}

CocosLink* CocosLinkageDelegate::getLink() const {
    return mLink;
}

bool CocosLinkageDelegate::link(const CCPoint& position, const CCSize& size) {
    // The old view is deleted before a new one is made, so a failed relink leaves no view at all.
    if (mLink != nullptr)
        unlink();
    createLink();
    if (mLink == nullptr)
        return false;
    if (!mLink->attach(position, size)) {
        // A link that fails to attach is deleted at once, so hasLink stays false.
        delete mLink;
        mLink = nullptr;
        return false;
    }
    return true;
}

bool CocosLinkageDelegate::linkAt(const CCPoint& position) {
    return link(position, CCSize(0.0f, 0.0f));
}

void CocosLinkageDelegate::unlink() {
    delete mLink;
    mLink = nullptr;
}

bool CocosLinkageDelegate::hasLink() const {
    return mLink != nullptr;
}

CCPoint CocosLinkageDelegate::getViewPosition() const {
    return mLink != nullptr ? mLink->getPosition() : CCPoint(0.0f, 0.0f);
}

CCSize CocosLinkageDelegate::getViewSize() const {
    return mLink != nullptr ? mLink->getSize() : CCSize(0.0f, 0.0f);
}

void CocosLinkageDelegate::setViewZOrder(int /*zOrder*/) {}

void CocosLinkageDelegate::refreshView() {}

CocosLink::CocosLink(CocosLinkageDelegate* owner) : mOwner(owner) {}

CocosLink::~CocosLink() {
    // Only forgets the owner; the link never deletes it.
    mOwner = nullptr;
}

bool CocosLink::attach(const CCPoint& position, const CCSize& size) {
    mPosition = position;
    mSize = size;
    return true;
}

CocosLinkageDelegate* CocosLink::getOwner() const {
    return mOwner;
}

CCPoint CocosLink::getPosition() const {
    return mPosition;
}

CCSize CocosLink::getSize() const {
    return mSize;
}
