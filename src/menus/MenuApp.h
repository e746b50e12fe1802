#pragma once

// The button-menu tree of the program.
// pending: the menu pages, their buttons and help pages come with the menus.
class CMenuApp
{
public:
    virtual ~CMenuApp() = default;
};
