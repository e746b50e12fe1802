Points_Start
  Point,A,200.0000,100.0000,10.0000,BASE
  Point,N1,210.0000,100.0000,10.1235,
  Point,E1,200.0000,110.0000,11.0000,KERB
  Point,{B,1},200.0000,90.0000,9.0000,
  Point,U,190.0000,100.0000,-99999999.0000,{Tree,oak}
Points_End

Figures_Start
  Figure_Start
    Node,N1,Tangent
    Node,A,Arc-CW
    Node,E1,Tangent
    Node,{B,1},Arc-Pnt
    Node,U,Tangent
    Node,N1,Spline
    Node,E1,Spline
  Figure_End
  Figure_Start
    Node,N1,Tangent
    Node,A,Arc-CCW
    Node,E1,Tangent
  Figure_End
Figures_End

