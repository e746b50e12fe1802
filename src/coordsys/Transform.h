#pragma once
// The job's transformation, owned by the application for the whole run.

class CTransform
{
public:
    CTransform();
    virtual ~CTransform();

    CTransform(const CTransform &) = delete;
    CTransform &operator=(const CTransform &) = delete;

    // pending: the local transformations (scale, similarity, Helmert from
    // control points), their settings and records come with the
    // transformation work; until then the object holds nothing.
};
