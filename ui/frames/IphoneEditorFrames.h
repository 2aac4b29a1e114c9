#pragma once
// The page frames of the mobile view's tabs. Each is an IphoneEditorFrameBase under a name of its
// own, so that every tab's frame has its own class; the view fills each with that tab's pages.
#include "ui/frames/IphoneEditorFrameBase.h"

class IphoneOscEditorFrame : public IphoneEditorFrameBase
{
public:
    using IphoneEditorFrameBase::IphoneEditorFrameBase;
};

class IphoneFilterEditorFrame : public IphoneEditorFrameBase
{
public:
    using IphoneEditorFrameBase::IphoneEditorFrameBase;
};

class IphoneAmpEditorFrame : public IphoneEditorFrameBase
{
public:
    using IphoneEditorFrameBase::IphoneEditorFrameBase;
};

class IphoneEgLfoEditorFrame : public IphoneEditorFrameBase
{
public:
    using IphoneEditorFrameBase::IphoneEditorFrameBase;
};

class IphoneModEditorFrame : public IphoneEditorFrameBase
{
public:
    using IphoneEditorFrameBase::IphoneEditorFrameBase;
};

class IphoneFxEditorFrame : public IphoneEditorFrameBase
{
public:
    using IphoneEditorFrameBase::IphoneEditorFrameBase;
};

class IphoneMasterEditorFrame : public IphoneEditorFrameBase
{
public:
    using IphoneEditorFrameBase::IphoneEditorFrameBase;
};
