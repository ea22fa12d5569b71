void main(){Z[0]=Z[1]=Z[2]=Z[3]=Z[4]=Z[5]=vec4(.5);}
