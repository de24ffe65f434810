#pragma once
// The busy indication a front end shows while a long step of the run is under way (the
// desktop's wait cursor). Called from the worker thread; nested calls are balanced.

class CWaitCursor {
public:
    virtual ~CWaitCursor() = default;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};
