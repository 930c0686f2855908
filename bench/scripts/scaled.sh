# The scripts' loop bounds multiplied by $scale (sourced by compare-lua and
# compare-ir): scaled NAME SOURCE DESTINATION.
# The loop bound of each script, multiplied.
scaled() {
  local b=$1 src=$2 dst=$3
  case $b in
    loop|loop_var) sed "s/10000000/$((10000000 * scale))/" "$src" ;;
    float) sed "s/5000000/$((5000000 * scale))/" "$src" ;;
    calls) sed "s/1000000/$((1000000 * scale))/" "$src" ;;
    fib) if [ "$scale" -gt 1 ]; then sed 's/27/32/' "$src"; else cat "$src"; fi ;;
    divmod*) sed "s/600000/$((600000 * scale))/" "$src" ;;
    parse*) sed "s/30000/$((30000 * scale))/" "$src" ;;
    sort*) sed "s/20000/$((20000 * scale))/g" "$src" ;;
    bsearch*|except*) sed "s/20000/$((20000 * scale))/" "$src" ;;
    lsearch*) sed "s/\b2000\b/$((2000 * scale))/" "$src" ;;
    varcalls*) sed "s/200000/$((200000 * scale))/" "$src" ;;
    grid*) sed "s/1 to 3 do/1 to $((3 * scale)) do/; s/1, 3 do/1, $((3 * scale)) do/" "$src" ;;
    casenum*) sed "s/300000/$((300000 * scale))/" "$src" ;;
    casestr*) sed "s/100000/$((100000 * scale))/" "$src" ;;
    records*) sed "s/1 to 20 do/1 to $((20 * scale)) do/; s/1, 20 do/1, $((20 * scale)) do/" "$src" ;;
    finally*) sed "s/100000/$((100000 * scale))/" "$src" ;;
    logic*) sed "s/1000000/$((1000000 * scale))/" "$src" ;;
    grow*) sed "s/1 to 10 do/1 to $((10 * scale)) do/; s/1, 10 do/1, $((10 * scale)) do/" "$src" ;;
    strsort*) sed "s/1 to 4 do/1 to $((4 * scale)) do/; s/1, 4 do/1, $((4 * scale)) do/" "$src" ;;
    scan*) sed "s/1 to 100 do/1 to $((100 * scale)) do/; s/1, 100 do/1, $((100 * scale)) do/" "$src" ;;
    push*|bfs*) sed "s/1 to 10 do/1 to $((10 * scale)) do/; s/1, 10 do/1, $((10 * scale)) do/" "$src" ;;
    matmul*) sed "s/1 to 3 do/1 to $((3 * scale)) do/; s/1, 3 do/1, $((3 * scale)) do/" "$src" ;;
    bits*) sed "s/400000/$((400000 * scale))/" "$src" ;;
    rmw*) sed "s/1 to 3 do/1 to $((3 * scale)) do/; s/1, 3 do/1, $((3 * scale)) do/" "$src" ;;
    heap|rdparse|listarr) sed "s/1 to 10 do/1 to $((10 * scale)) do/; s/1, 10 do/1, $((10 * scale)) do/" "$src" ;;
    mixvar|editdist) sed "s/1 to 10 do/1 to $((20 * scale)) do/; s/1, 10 do/1, $((20 * scale)) do/" "$src" ;;
    graph*) sed "s/1 to 10 do/1 to $((30 * scale)) do/; s/1, 10 do/1, $((30 * scale)) do/" "$src" ;;
    chain*|hash*|int64|charsm) sed "s/1 to 10 do/1 to $((40 * scale)) do/; s/1, 10 do/1, $((40 * scale)) do/" "$src" ;;
    recfun) sed "s/1 to 10 do/1 to $((80 * scale)) do/; s/1, 10 do/1, $((80 * scale)) do/" "$src" ;;
    divreal) sed "s/600000/$((600000 * scale))/" "$src" ;;
    textbuild) sed "s/100000/$((100000 * scale))/" "$src" ;;
    # (The count of rounds, the last argument of Work.)
    digits|grades|maxtext|mandel|mandel_if|sieve|queens|wordhist|rle|mutual|flood|queens_var|flood_var|\
    lcs*|isort*|dijkstra*|crc32*|nbody*|hashmap*|unionfind*|base64*|life*|minpath*|\
    sudoku*|knight*|subsets*|colouring*|perms*|\
    dp3*|cube*|prefix3*|heat3*|hist3*)
      perl -pe 's/(\b[Ww]ork\((?:[^()]*, )?)(\d+)\)/$1.($2*'"$scale"').")"/e' "$src" ;;
    *) cat "$src" ;;
  esac >"$dst"
}
