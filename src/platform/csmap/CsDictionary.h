#pragma once
// Inside of the coordinate-system library: the lock, the last error, and the
// dictionaries (distribution files plus the user dictionaries).

#include "platform/csmap/CsMap.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace csmap {

std::recursive_mutex &libMutex();

struct ErrorState {
    int code = 0;
    std::string text;
};
ErrorState &lastError();
void setError(int code, const std::string &text);
std::string checkText(int code);

// Copies at most size - 1 bytes and always terminates.
void copyBounded(char *dst, std::size_t size, const char *src);
bool sameKey(const char *a, const char *b);
std::string upperKey(const char *key);

// Frees the system cache list.
void flushCache();

// Vertical models (CsGeoid.cpp): fills prm's vertical-model kind and name
// from Vertical.csd, and moves a height between ellipsoidal and the
// models of two systems.  False with the error set.
void attachVerticalModel(CsCsprm &prm);
bool applyVerticalModels(const CsCsprm &src, const double srcLl[2], const CsCsprm &dst, const double dstLl[2],
                         double &height);
void dropVerticalModels();

// Unit name -> metres per unit (0 when unknown); degrees give 1.
double unitFactor(const char *unitName, bool *isAngular = nullptr);
const CsPrjtab *projectionByKey(const char *key);
const CsPrjtab *projectionByCode(unsigned code);

class Dictionary {
public:
    // True when the folder changed.
    bool setFolder(const std::string &folder);
    void setMainFolder(const std::string &folder);
    const std::string &folder() const { return m_folder; }
    const std::string &mainFolder() const { return m_mainFolder; }

    const CsCsdef *findSystem(const char *key);
    const CsDtdef *findDatum(const char *key);
    const CsEldef *findEllipsoid(const char *key);
    bool isDistributionSystem(const char *key);

    // 0 on success, -1 with the error set.
    int updateSystem(const CsCsdef *def);
    int updateDatum(const CsDtdef *def);
    int updateEllipsoid(const CsEldef *def);
    int deleteSystem(const char *key);
    int deleteDatum(const char *key);
    int deleteEllipsoid(const char *key);

    const CsCsdef *systemOfGroup(int index, const char *group);
    const std::vector<std::pair<std::string, std::string>> &groups();

private:
    template <class T>
    struct Table {
        std::vector<T> items;                 // dictionary order
        std::map<std::string, std::size_t> index;  // upper-case key -> position
        const T *find(const char *key) const;
        void put(const T &item);
        bool erase(const char *key);
    };
    struct UserFile {
        bool foreign = false;   // present but not ours: never rewritten
    };

    void ensureLoaded();
    void loadMain();
    void loadUser();
    std::string mainPath(const char *file) const;
    std::string userPath(const char *file) const;
    bool writeUserSystems(const Table<CsCsdef> &t, std::string &err) const;
    bool writeUserDatums(const Table<CsDtdef> &t, std::string &err) const;
    bool writeUserEllipsoids(const Table<CsEldef> &t, std::string &err) const;
    int refuseForeign(int which, const char *what);

    std::string m_folder;
    std::string m_mainFolder;
    bool m_loaded = false;
    Table<CsCsdef> m_mainSys, m_userSys;
    Table<CsDtdef> m_mainDt, m_userDt;
    Table<CsEldef> m_mainEl, m_userEl;
    UserFile m_userFiles[3];
    std::vector<std::pair<std::string, std::string>> m_groups;
};

Dictionary &dictionary();

} // namespace csmap
