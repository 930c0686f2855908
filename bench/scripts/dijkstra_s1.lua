local function work(n, rounds)
  local m = n * 4
  local first, target, weight, dist, heap = {}, {}, {}, {}, {}
  local seed, e = 5, 0
  for i = 0, n - 1 do
    first[i] = e
    for k = 1, 4 do
      seed = (seed * 1103515245 + 12345) % 2147483648
      if k == 1 then target[e] = (i + 1) % n else target[e] = (seed // 16) % n end
      weight[e] = 1 + (seed // 4096) % 100
      e = e + 1
    end
  end
  first[n] = e
  local total = 0
  for round = 1, rounds do
    for i = 0, n - 1 do dist[i] = 1000000000 end
    dist[(round * 7) % n] = 0
    local size = 1
    heap[1] = {0, (round * 7) % n}
    while size > 0 do
      local top = heap[1]
      local d, u = top[1], top[2]
      heap[1] = heap[size]
      size = size - 1
      local p = 1
      while p * 2 <= size do
        local c = p * 2
        if c < size and heap[c + 1][1] < heap[c][1] then c = c + 1 end
        if heap[p][1] <= heap[c][1] then break end
        heap[p], heap[c] = heap[c], heap[p]
        p = c
      end
      if d == dist[u] then
        for e = first[u], first[u + 1] - 1 do
          local v = target[e]
          local nd = d + weight[e]
          if nd < dist[v] then
            dist[v] = nd
            size = size + 1
            local c = size
            heap[c] = {nd, v}
            while c > 1 do
              local p = c // 2
              if heap[p][1] <= heap[c][1] then break end
              heap[p], heap[c] = heap[c], heap[p]
              c = p
            end
          end
        end
      end
    end
    for i = 0, n - 1 do total = (total + dist[i] * (i % 7 + 1)) % 1000000007 end
  end
  return total
end
print(work(3000, 30))
