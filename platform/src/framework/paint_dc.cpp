/*
 * Holds BeginPaint's context for the object's lifetime; the destructor ends the paint.
 */
#include "afx/paint_dc.h"

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window != nullptr ? window->m_hWnd : nullptr)
{
    m_hDC = BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC != nullptr)
        EndPaint(m_hWnd, &m_ps);
}
