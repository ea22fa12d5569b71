void main(){Z[0]=vec4(.01,.005,.03,1);}
