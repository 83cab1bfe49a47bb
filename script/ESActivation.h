// The classes of activation objects, which hold the parameters and locals of functions that
// need them by name (closures over outer locals, with, arguments), and of arguments objects.
#pragma once

#include "script/ESClass.h"
#include "script/ESValue.h"

#include <QHash>

#include <vector>

class ESActivation : public ESClass
{
public:
    ESActivation() : ESClass("activation") {}
};

// An arguments object shares its indexes below both the caller's count and the parameter
// count with the named parameters: reading one reads the parameter, writing one writes it,
// until the index is deleted. The parameters live in the activation object when the function
// has one (which outlives the call, so the sharing does too) and else in the call's frame; when
// such a call ends, the object takes the parameters' last values as its own.
class ESArguments : public ESClass
{
public:
    ESArguments() : ESClass("Object") {}

    // Shares the first count indexes of arguments with slots 0.. of activation, or with frame
    // when activation is null (detach must follow before the frame goes).
    void share(ESObject *arguments, ESObject *activation, ESValue *frame, int count);
    // The call whose frame the object shares has ended.
    void detach(ESObject *arguments);
    // The index is deleted: it no longer shares.
    void unshare(ESObject *arguments, const ESString *name);

    // The activation object whose slots the arguments object shares, or null.
    ESObject *sharedActivation(const ESObject *arguments) const;
    // The arguments object has been collected.
    void forget(const ESObject *arguments) { m_sharing.remove(arguments); }

    ESValue get(ESContext *context, ESObject *object, ESString *name) override;
    void put(ESContext *context, ESObject *object, ESString *name, const ESValue &value) override;

private:
    struct Sharing {
        ESObject *activation = nullptr;
        ESValue *frame = nullptr;
        std::vector<ESString *> names; // index i's name, null once deleted
    };
    ESValue *shared(ESObject *object, const ESString *name);

    QHash<const ESObject *, Sharing> m_sharing;
};
