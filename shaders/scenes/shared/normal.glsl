// aD(K): the unit normal at the hit K, by central differences (the step .001 of e)
// of the scene's displaced field Ae through the macro At, which reads U and K:
// six evaluations. The ring and city scenes both use this form.
vec3 aD(inout aE K) {
  vec3 U = K.b;
  return normalize(vec3(At(e.xyy) - At(-e.xyy), At(e.yxy) - At(-e.yxy), At(e.yyx) - At(-e.yyx)));
}
