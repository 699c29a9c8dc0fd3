#include "link/linkindicator.h"

#include "app/appstate.h"

bool LinkIndicator::connectedLampOn() const
{
    return app().link.LampOnVisible;
}

bool LinkIndicator::disconnectedLampOn() const
{
    return app().link.LampOffVisible;
}

LinkIndicator &linkIndicator()
{
    // Never destroyed: the windows connected to it are gone (or, after an
    // exit() from inside the event loop, still there) when the C library's
    // exit destroys what it holds.
    static LinkIndicator *const indicator = new LinkIndicator;
    return *indicator;
}

void setLinkLamps(bool on)
{
    app().link.LampOnVisible = on;
    app().link.LampOffVisible = !on;
    emit linkIndicator().lampsChanged(on);
}
