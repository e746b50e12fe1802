"""Cases of scripts/check-hooks on a small tree made for each fault."""

import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

_path = os.environ.get('QV_CHECK_HOOKS') or os.path.join(
    os.path.dirname(__file__), '..', '..', '..', 'scripts', 'check-hooks')
_loader = importlib.machinery.SourceFileLoader('check_hooks', _path)
_spec = importlib.util.spec_from_loader('check_hooks', _loader)
check_hooks = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_hooks)

LIBRARY_HEADER = """\
#pragma once
#include <functional>
// What the view asks of the program.
struct ViewServices
{
    std::function<int()> zoom;
    // A default that stands unless the program gives its own.
    std::function<int()> legacy = [] { return 0; };
};
ViewServices& viewServices();
class CReplay
{
public:
    struct Services
    {
        std::function<void()> rebuild;
    };
};
class CBarHost
{
public:
    virtual ~CBarHost() = default;
    virtual int IsLayoutMode() { return 0; }
    virtual QString Caption() const { return QStringLiteral("Stake"); }
    virtual void Redraw() {}
    virtual int Count();
};
"""

LIBRARY_SOURCE = """\
#include "view/View.h"
int CBarHost::Count() { return 1; }
"""

APP_SOURCE = """\
#include "view/View.h"
class CAppBarHost : public CBarHost
{
public:
    int IsLayoutMode() override { return m_on; }
    QString Caption() const override { return "x"; }
    int Count() override { return 2; }
    int m_on = 1;
};
void Install()
{
    viewServices().zoom = [] { return 2; };
    viewServices().legacy = [] { return 1; };
    CReplay::Services s;
    s.rebuild = [] {};
}
"""

LIST = """\
#define QV_HOOK(accessor, Struct, member) Hook{#Struct "::" #member}
    QV_HOOK(viewServices, ViewServices, zoom),
    QV_HOOK(viewServices, ViewServices, legacy),
    QV_GIVEN_HOOK(CReplay::Services, rebuild),
"""


def make_tree(root, header=LIBRARY_HEADER, source=LIBRARY_SOURCE, app=APP_SOURCE, listing=LIST):
    files = {
        'src/view/View.h': header,
        'src/view/View.cpp': source,
        'src/app/AppHosts.cpp': app,
        'tests/app/HookListTest.cpp': listing,
    }
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


class CheckHooks(unittest.TestCase):
    def faults(self, **changes):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, **changes)
            return check_hooks.check(root)[0]

    def test_a_whole_tree_passes(self):
        self.assertEqual(self.faults(), [])

    def test_each_fault_is_named(self):
        cases = [
            ('a new hook nobody lists',
             dict(header=LIBRARY_HEADER.replace('std::function<int()> zoom;',
                                                'std::function<int()> zoom;\n    std::function<void()> pan;')),
             'ViewServices::pan'),
            ('a listed hook the struct lost',
             dict(listing=LIST + '    QV_HOOK(viewServices, ViewServices, rotate),\n'),
             'ViewServices::rotate is in the hook list but no struct has it'),
            ('a default the program never replaces',
             dict(app=APP_SOURCE.replace('    viewServices().legacy = [] { return 1; };\n', '')),
             'ViewServices::legacy'),
            ('a hook given by value and never filled',
             dict(app=APP_SOURCE.replace('    s.rebuild = [] {};\n', '')),
             'CReplay::Services::rebuild'),
            ('a constant default nobody overrides',
             dict(app=APP_SOURCE.replace('    int IsLayoutMode() override { return m_on; }\n', '')),
             'CBarHost::IsLayoutMode'),
            ('an out-of-line constant default nobody overrides',
             dict(app=APP_SOURCE.replace('    int Count() override { return 2; }\n', '')),
             'CBarHost::Count'),
            ('a right-by-default entry for nothing',
             dict(listing=LIST + 'QV_DEFAULT_RIGHT("CBarHost::Redraw", "does nothing")\n'),
             'CBarHost::Redraw is listed as right by default'),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                found = self.faults(**change)
                self.assertEqual(len(found), 1, found)
                self.assertIn(expected, found[0])

    def test_a_listed_default_is_right(self):
        app = APP_SOURCE.replace('    int IsLayoutMode() override { return m_on; }\n', '')
        listing = LIST + 'QV_DEFAULT_RIGHT("CBarHost::IsLayoutMode", "no layout modes here")\n'
        self.assertEqual(self.faults(app=app, listing=listing), [])

    def test_an_optional_hook_need_not_be_filled(self):
        app = APP_SOURCE.replace('    viewServices().zoom = [] { return 2; };\n', '')
        listing = LIST.replace('QV_HOOK(viewServices, ViewServices, zoom)',
                               'QV_OPTIONAL_HOOK(viewServices, ViewServices, zoom, "no zoom")')
        self.assertEqual(self.faults(app=app, listing=listing), [])


if __name__ == '__main__':
    unittest.main()
